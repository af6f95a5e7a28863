/*
 * Checks how the pack catalogue is read, filtered, searched and announced as ready. Most tests put
 * a fixture where the controller looks for its file, make a controller and call the static Init,
 * which fills the live controller's packList and sets hasInit and hasSpecial. Init then calls the
 * waiting handlers and empties their list, so whoever comes later has to look at hasInit instead.
 * The flags, the live instance and the handler list are static and shared by all controllers, so a
 * test that starts afresh midway has to reset them.
 */
#include "packs/ThemePackController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

using namespace lw;

namespace {

// A component that needs the catalogue, following the readiness protocol.
class CatalogueUser : public engine::Component {
 public:
  int readyCalls = 0;
  bool readyAtOnce = false;

 protected:
  // hasInit is looked at first because a handler added after Init is not called. A component takes
  // one way or the other, so readyAtOnce and a counted call exclude each other.
  void Awake() override {
    if (ThemePackController::hasInit) {
      readyAtOnce = true;
      return;
    }
    // The handler captures this, so it must be gone from the list before the component is.
    handle = ThemePackController::onControllerInit.Subscribe([this] { ++readyCalls; });
    subscribed = true;
  }
  void OnDestroy() override {
    // subscribed stays true after Init has emptied the list, so this may pass a handle that is no
    // longer in it. The flag keeps a component that never subscribed from passing its initial 0.
    if (subscribed) ThemePackController::onControllerInit.Unsubscribe(handle);
  }

 private:
  engine::EventHandle handle = 0;
  bool subscribed = false;
};

// Keeps the order of the list and any duplicates, so comparing ids also checks order and count.
std::vector<std::string> Ids(const ThemePackController& controller) {
  std::vector<std::string> ids;
  for (const auto& pack : controller.packList) ids.push_back(pack.id);
  return ids;
}

class ThemePackControllerTest : public ::testing::Test {
 protected:
  ThemePackController* MakeController() {
    return engine::GameObject::Create("Catalogue")->AddComponent<ThemePackController>();
  }
  // Whatever the fixture is called, it lands on the one path the controller reads; a later call
  // replaces the file for the next Init.
  void UsePacks(const std::string& fixture) { root.PutFixture("ThemePacks/packs.xml", fixture); }

  // Members are destroyed in reverse order, so the engine and its objects go first, while the
  // resources and statics they may use still exist.
  testsupport::CoreStatics statics;
  testsupport::ResourceRoot root;
  engine::Engine engine;
};

TEST_F(ThemePackControllerTest, ReadsTheCatalogueWithoutTheExcludedPack) {
  UsePacks("resources/ThemePacks/packs.xml");
  ThemePackController* controller = MakeController();
  engine::LogCapture log;
  ThemePackController::Init();
  EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(Ids(*controller), (std::vector<std::string>{"animals", "food", "special-summer"}));
  EXPECT_EQ(controller->GetAvailablePackIDs(), "animals,food,special-summer");
  EXPECT_TRUE(ThemePackController::hasInit);
  EXPECT_TRUE(ThemePackController::hasSpecial);
  EXPECT_EQ(ThemePackController::excludedPacks, std::vector<std::string>{"special-xmas"});

  const ThemePack* food = controller->GetPackage("food");
  ASSERT_NE(food, nullptr);
  EXPECT_EQ(food->en, "Yummy\nFood");  // shown on two lines
  EXPECT_EQ(food->order, 1);
  ASSERT_EQ(food->words.size(), 2u);
  EXPECT_EQ(food->words[1].en, "ice\\ncream");  // a pack word is taken as written
  // Letters outside ASCII must come through the reader unchanged.
  EXPECT_EQ(food->words[0].pt, "maçã");
  EXPECT_EQ(controller->GetPackage("special-xmas"), nullptr);
  EXPECT_TRUE(controller->GetState("animals"));
  EXPECT_FALSE(controller->GetState("special-xmas"));
  // The file's text is not kept once read.
  EXPECT_TRUE(ResourcesManager::loadedAssets().empty());
}

TEST_F(ThemePackControllerTest, TheExcludedPackIsRemovedEveryTimeAndIsNotSpecial) {
  struct Case {
    const char* fixture;
    std::vector<std::string> ids;
    bool special;
  };
  // In the first two files special-xmas has to disappear without leaving hasSpecial set, although
  // its id begins like that of a special pack. The third holds special-summer, which stays and
  // does set the flag.
  const Case cases[] = {
      {"packs/packs-xmas-twice.xml", {"a", "b"}, false},
      {"packs/packs-xmas-only-special.xml", {"a"}, false},
      {"resources/ThemePacks/packs.xml", {"animals", "food", "special-summer"}, true},
  };
  ThemePackController* controller = MakeController();
  // Each Init starts over, so a special pack of an earlier file does not linger.
  for (const auto& c : cases) {
    UsePacks(c.fixture);
    ThemePackController::Init();
    EXPECT_EQ(Ids(*controller), c.ids) << c.fixture;
    EXPECT_EQ(ThemePackController::hasSpecial, c.special) << c.fixture;
  }
  // The last case left hasSpecial true, so this Init must actively turn it back to false.
  UsePacks("packs/packs-xmas-twice.xml");
  ThemePackController::Init();
  EXPECT_FALSE(ThemePackController::hasSpecial);
}

// A fault in one pack or one word costs that pack or word, never the
// catalogue: the rest is kept, the part left out named with its line.
TEST_F(ThemePackControllerTest, ADamagedFileKeepsWhatReadsAndNamesWhatIsLeftOut) {
  struct Case {
    const char* fixture;
    const char* packs;    // what the catalogue keeps
    const char* message;  // the warning naming what was left out
  };
  // The size of the loss depends on where the fault is. A missing attribute or a foreign element
  // costs the whole pack, so only "a" stays; a wrong child inside a word costs that word, so "a,b"
  // stays. A pack without an id is named "?" in the warning.
  const Case cases[] = {
      {"packs/packs-missing-name.xml", "a",
       "line 18: the pack \"b\" is left out: <ThemePack> has no attribute \"zh-Hant\""},
      {"packs/packs-bad-word.xml", "a,b",
       "line 19: the word \"dog\" of the pack \"b\" is left out: expected <zh>, found <zh-Hans>"},
      {"packs/packs-unexpected-element.xml", "a",
       "line 18: the pack \"b\" is left out: it holds something that is not a word, at line 31"},
      {"packs/packs-bare-pack.xml", "a", "the pack \"?\" is left out: <ThemePack> has no attribute \"id\""},
  };
  for (const auto& c : cases) {
    // Clears hasInit and the handlers of the previous pass, so that each file is read and
    // announced as if it were the first.
    testsupport::ResetCoreStatics();
    UsePacks(c.fixture);
    ThemePackController* controller = MakeController();
    int announcements = 0;
    // The lambda refers to a local of this pass. That holds because Init drops the handler after
    // calling it.
    ThemePackController::onControllerInit.Subscribe([&] { ++announcements; });
    engine::LogCapture log;
    ThemePackController::Init();
    EXPECT_EQ(controller->GetAvailablePackIDs(), c.packs) << c.fixture;
    EXPECT_TRUE(ThemePackController::hasInit) << c.fixture;
    EXPECT_FALSE(ThemePackController::hasSpecial) << c.fixture;
    EXPECT_EQ(announcements, 1) << c.fixture;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << c.fixture;
    EXPECT_EQ(log.Count(c.message, engine::LogLevel::Warning), 1) << c.fixture;
    EXPECT_TRUE(log.Contains("ThemePacks/packs", engine::LogLevel::Warning)) << c.fixture;
    // The step carries out the destruction, so the old controller is gone before the next pass
    // makes its own.
    engine::Destroy(controller->gameObject());
    engine.Step(0.1f);
  }
}

// Even with nothing to read, Init sets hasInit and calls the handlers; otherwise components
// waiting for the catalogue would wait forever. The log must hold exactly one entry, so the fault
// is not reported again further down.
TEST_F(ThemePackControllerTest, AMissingFileIsNamedOnceAndStillAnnounced) {
  ThemePackController* controller = MakeController();
  int announcements = 0;
  ThemePackController::onControllerInit.Subscribe([&] { ++announcements; });
  engine::LogCapture log;
  ThemePackController::Init();
  EXPECT_TRUE(controller->packList.empty());
  EXPECT_TRUE(ThemePackController::hasInit);
  EXPECT_EQ(announcements, 1);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains("packs file ThemePacks/packs is missing", engine::LogLevel::Warning))
      << log.Entries()[0].text;
}

TEST_F(ThemePackControllerTest, OddButReadablePacksAreKeptWithAWarning) {
  UsePacks("packs/packs-pack-without-words.xml");
  ThemePackController* controller = MakeController();
  engine::LogCapture log;
  ThemePackController::Init();
  EXPECT_EQ(Ids(*controller), (std::vector<std::string>{"empty", "a"}));
  EXPECT_EQ(controller->GetPackage("empty")->en, "Empty");
  EXPECT_TRUE(log.Contains("\"empty\" has no words", engine::LogLevel::Warning));

  // The same controller reads a second file, and the packs of the first must not remain. Loose
  // text between elements does not count as a word: "a" still has one.
  UsePacks("packs/packs-stray-text.xml");
  ThemePackController::Init();
  EXPECT_EQ(Ids(*controller), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(controller->GetPackage("a")->words.size(), 1u);
}

TEST_F(ThemePackControllerTest, FindsTheFirstPackOfAnId) {
  ThemePackController* controller = MakeController();
  controller->packList = {ThemePack("a", false), ThemePack("b", false), ThemePack("b", true), ThemePack("c", false)};
  // Comparing addresses tells the two "b" packs apart and shows that GetPackage points into
  // packList itself. Such a pointer must not be kept once the list is assigned again or Init runs.
  EXPECT_EQ(controller->GetPackage("b"), &controller->packList[1]);
  EXPECT_EQ(controller->GetPackage("d"), nullptr);
  EXPECT_EQ(controller->GetPackage(""), nullptr);
  controller->packList = {ThemePack("a", false), ThemePack("b", false), ThemePack("c", false)};
  // Commas stand between ids only, with none at the end, and an empty list gives an empty string.
  EXPECT_EQ(controller->GetAvailablePackIDs(), "a,b,c");
  controller->packList.clear();
  EXPECT_EQ(controller->GetAvailablePackIDs(), "");
}

TEST_F(ThemePackControllerTest, ReadinessIsAnnouncedOnceToThoseWhoWait) {
  UsePacks("resources/ThemePacks/packs.xml");
  MakeController();
  auto* early = engine::GameObject::Create("Early")->AddComponent<CatalogueUser>();
  auto* gone = engine::GameObject::Create("Gone")->AddComponent<CatalogueUser>();
  engine::Destroy(gone->gameObject());
  engine.Step(0.1f);  // "Gone" unsubscribes as it is destroyed
  // Two components subscribed, and the destroyed one has taken its handler out; a handler left
  // behind would be called on a dead object by the Init below.
  EXPECT_EQ(ThemePackController::onControllerInit.Count(), 1);

  ThemePackController::Init();
  EXPECT_EQ(early->readyCalls, 1);
  EXPECT_TRUE(ThemePackController::onControllerInit.Empty());

  // Subscribing after Init: nobody calls it, so a late component checks hasInit.
  int lateCalls = 0;
  ThemePackController::onControllerInit.Subscribe([&] { ++lateCalls; });
  auto* late = engine::GameObject::Create("Late")->AddComponent<CatalogueUser>();
  // Even after a step, the handler added late has not been called. The late component is ready all
  // the same, since its Awake found hasInit set.
  engine.Step(0.1f);
  EXPECT_EQ(lateCalls, 0);
  EXPECT_TRUE(late->readyAtOnce);
  EXPECT_EQ(early->readyCalls, 1);
}

TEST_F(ThemePackControllerTest, AFailingHandlerDoesNotStopTheAnnouncement) {
  MakeController();
  // The failing handler is subscribed first, so that the second can only run if Init catches the
  // exception and goes on. The list is emptied afterwards as usual.
  ThemePackController::onControllerInit.Subscribe([] { throw std::runtime_error("broken handler"); });
  bool later = false;
  ThemePackController::onControllerInit.Subscribe([&] { later = true; });
  engine::LogCapture log;
  ThemePackController::Init();
  EXPECT_TRUE(later) << "a handler after the failing one is still called";
  EXPECT_TRUE(ThemePackController::hasInit);
  EXPECT_TRUE(ThemePackController::onControllerInit.Empty());
  EXPECT_TRUE(log.Contains("broken handler", engine::LogLevel::Error));
}

// No packs file is put in: a missing one is enough to become ready. Once the controller is
// destroyed, hasInit must fall back to false, or components made later would take a catalogue that
// no longer exists for ready.
TEST_F(ThemePackControllerTest, DestroyingTheControllerEndsReadiness) {
  ThemePackController* controller = MakeController();
  ThemePackController::Init();
  ASSERT_TRUE(ThemePackController::hasInit);
  engine::Destroy(controller->gameObject());
  engine.Step(0.1f);
  EXPECT_FALSE(ThemePackController::hasInit);
  EXPECT_FALSE(ThemePackController::instance);
}

TEST_F(ThemePackControllerTest, ALaterControllerDoesNotReplaceTheLiveOne) {
  ThemePackController* first = MakeController();
  ThemePackController* second = MakeController();
  EXPECT_EQ(ThemePackController::instance.Get(), first);
  // A controller that never became the live one must leave instance alone when it goes. Only after
  // the first is destroyed is the place free, and the third takes it.
  engine::Destroy(second->gameObject());
  engine.Step(0.1f);
  EXPECT_EQ(ThemePackController::instance.Get(), first);
  engine::Destroy(first->gameObject());
  engine.Step(0.1f);
  ThemePackController* third = MakeController();
  EXPECT_EQ(ThemePackController::instance.Get(), third);
}

TEST_F(ThemePackControllerTest, WithoutAControllerInitMakesOneOnTheAppRoot) {
  UsePacks("resources/ThemePacks/packs.xml");
  auto* app = engine::GameObject::Create("AppRoot");
  // Set by hand to stand for the app root; Init adds the missing component to this object and
  // warns, but still reads all three packs.
  SingleVovar::instance = app;
  engine::LogCapture log;
  ThemePackController::Init();
  ASSERT_TRUE(ThemePackController::instance);
  EXPECT_EQ(ThemePackController::instance->gameObject(), app);
  EXPECT_EQ(ThemePackController::instance->packList.size(), 3u);
  EXPECT_TRUE(log.Contains("no catalogue component", engine::LogLevel::Warning));

  // With no app root either, the catalogue gets an object of its own.
  testsupport::ResetCoreStatics();
  ThemePackController::Init();
  ASSERT_TRUE(ThemePackController::instance);
  // An object made by Init itself has no lasting parent, so it must be marked to survive a change
  // of scene.
  EXPECT_TRUE(ThemePackController::instance->gameObject()->dontDestroyOnLoad);
  EXPECT_TRUE(ThemePackController::hasInit);
}

}  // namespace
