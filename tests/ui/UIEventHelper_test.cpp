// The UI action target: the sound-name options, the live list behind
// `instance`, and the effect of each action called as a template calls it.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "UiFrameworkSupport.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "core/StableHash.h"
#include "engine/platform/Platform.h"
#include "engine/scene/TypeRegistry.h"

using namespace lw;

namespace {

// Checks how a sound name with options after its commas is split into a request, and what the UI
// actions do when called by name with JSON arguments. The first part is a table of names run
// through ParseSoundName and needs no scene. The second finds an action in the type registry
// through Call, runs it on a live helper and looks at the manager, the settings, the platform or
// the log. Screens are helpers too, so a started scene already has a target.
struct NameCase {
  const char* name;
  const char* soundName;
  bool loop, interrupts;
  std::int32_t unique;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class SoundNameTest : public ::testing::TestWithParam<NameCase> {};

// Each field is compared on its own, so a failure shows which part of the name was misread. A
// unique of -1 means that the name carries no id.
TEST_P(SoundNameTest, OptionsAreReadFromTheName) {
  const NameCase c = GetParam();
  const UIEventHelper::SoundRequest r = UIEventHelper::ParseSoundName(c.name);
  EXPECT_EQ(r.soundName, c.soundName) << c.name;
  EXPECT_EQ(r.loop, c.loop) << c.name;
  EXPECT_EQ(r.interrupts, c.interrupts) << c.name;
  EXPECT_EQ(r.unique, c.unique) << c.name;
}

// Written as plain numbers, so a change in the hash function fails here instead of moving both
// sides of the comparison together.
const std::int32_t k77 = 1964652333;  // AbsHash("77")
const std::int32_t kCat = 108289031;  // AbsHash("cat")

// The name ends at the first comma and each later comma starts another option, read with its
// spaces taken out: in "cat, lo op , i nt" the options become loop and int. An option that cannot
// be used does not stop the rest: "cat,int,unique(77,loop" splits into int, unique(77 and loop, so
// both flags are set while unique stays -1.
INSTANTIATE_TEST_SUITE_P(
    Names, SoundNameTest,
    ::testing::Values(
        NameCase{"fx_memoryMatch", "fx_memoryMatch", false, false, -1},
        // A leading comma: the whole name, commas included, no options.
        NameCase{",loop", ",loop", false, false, -1}, NameCase{",cat,int", ",cat,int", false, false, -1},
        NameCase{"cat,", "cat", false, false, -1}, NameCase{"cat,loop", "cat", true, false, -1},
        NameCase{"cat,int", "cat", false, true, -1},
        // Markers match as prefixes of an option.
        NameCase{"cat,interrupting", "cat", false, true, -1},
        // Spaces stay in the name before the first comma and count for
        // nothing among the options.
        NameCase{"cat ,loop", "cat ", true, false, -1}, NameCase{"cat, lo op , i nt", "cat", true, true, -1},
        NameCase{"cat,unique(77)", "cat", false, false, k77}, NameCase{"cat,unique( 7 7 )", "cat", false, false, k77},
        NameCase{"cat, unique (77)", "cat", false, false, k77},
        // No ")": not unique.
        NameCase{"cat,unique(77", "cat", false, false, -1}, NameCase{"cat,int,unique(77,loop", "cat", true, true, -1},
        // An empty id is the hash of the sound name, the same as the name
        // written as the id.
        NameCase{"cat,unique()", "cat", false, false, kCat}, NameCase{"cat,unique(cat)", "cat", false, false, kCat},
        NameCase{"cat,unique(77),loop,int", "cat", true, true, k77},
        NameCase{"cat,loop,unique(772),int", "cat", true, true, StableHash::AbsHash("772")},
        NameCase{"cat,unique(qqk42v)", "cat", false, false, INT_MAX}));

TEST(SoundName, AnEmptyIdHashesTheNameAsWrittenWithItsSpaces) {
  EXPECT_EQ(UIEventHelper::ParseSoundName(" cat ,unique()").unique, StableHash::AbsHash(" cat "));
  // Guards the check above: if both spellings had the same hash, it could not tell whether the
  // spaces were kept.
  EXPECT_NE(StableHash::AbsHash(" cat "), kCat);
}

class UIEventHelperTest : public testsupport::UiFrameworkTest {
 protected:
  // Calls the action `name` on `target` as a template entry would.
  void Call(engine::Component& target, const std::string& name, const nlohmann::json& args = nlohmann::json::array()) {
    // The type is looked up from the object itself, so a screen passed as a plain Component offers
    // its own actions. A failed ASSERT returns from Call only; the test that called it goes on.
    const engine::ComponentType* type = engine::TypeRegistry::Instance().FindFor(target);
    ASSERT_TRUE(type);
    const engine::ActionInfo* action = type->FindAction(name);
    ASSERT_TRUE(action) << name;
    EXPECT_TRUE(action->typed) << name;
    action->call(target, args);
  }
  // Needs a live helper, as instance() is null without one; after StartScene it is the current
  // screen.
  UIEventHelper& Helper() { return *UIEventHelper::instance(); }
};

TEST_F(UIEventHelperTest, InstanceIsTheFirstLiveHelperAndDestroyedOnesAreDropped) {
  EXPECT_EQ(UIEventHelper::instance(), nullptr);
  EXPECT_TRUE(log.Contains("no UI action target is live", engine::LogLevel::Error));
  auto* a = engine::GameObject::Create("A")->AddComponent<UIEventHelper>();
  auto* b = engine::GameObject::Create("B")->AddComponent<UIEventHelper>();
  EXPECT_EQ(UIEventHelper::instance(), a);
  // The object is only marked until the end of the frame, so instance() has to pass over helpers
  // that are being destroyed, not just those already gone.
  engine::Destroy(a->gameObject());
  EXPECT_EQ(UIEventHelper::instance(), b) << "dropped at once, before the end of the frame";
  Step();
  auto* c = engine::GameObject::Create("C")->AddComponent<UIEventHelper>();
  // The list closes the gap left by a and keeps the order of creation, so b moves to the front and
  // c follows it.
  ASSERT_EQ(UIEventHelper::_instance.size(), 2u);
  EXPECT_EQ(UIEventHelper::_instance[0].Get(), b);
  EXPECT_EQ(UIEventHelper::_instance[1].Get(), c);
}

TEST_F(UIEventHelperTest, ScreensAndPopupsAreHelpersToo) {
  StartScene();
  EXPECT_EQ(UIEventHelper::instance(), manager->currentScreen.Get());
}

TEST_F(UIEventHelperTest, ScreenActionsReachTheManagerWithTheirDirections) {
  StartScene(false, true);
  UIScreen& menu = *manager->currentScreen;
  // The braces make a JSON array with one string, the form in which Call hands over an action's
  // arguments.
  Call(menu, "ChangeScreenLeft", {"PackMenu"});
  EXPECT_FLOAT_EQ(manager->currentScreen->rect()->anchoredPosition().x, 2048) << "-1 enters from +x";
  // 1.1 s lets the slide finish; a change asked for before that would be refused and the next
  // position check would fail.
  Seconds(1.1f);
  Call(*manager->currentScreen, "ChangeScreenRight", {"MainMenu"});
  EXPECT_FLOAT_EQ(manager->currentScreen->rect()->anchoredPosition().x, -2048) << "1 enters from -x";
  Seconds(1.1f);
  UIScreen* before = manager->currentScreen.Get();
  Call(*before, "ChangeScreen", {"PackMenu"});
  EXPECT_TRUE(before->IsDestroying()) << "0 swaps at once";
  EXPECT_EQ(background->targetPosition.back(), 0);
}

TEST_F(UIEventHelperTest, PopupActionsOpenPopupsAndTheLoadPopup) {
  StartScene();
  Call(Helper(), "ShowPopup", {"SecondPopup"});
  EXPECT_EQ(manager->popupsCount, 1);
  Call(Helper(), "ShowLoadGamePopup");
  EXPECT_TRUE(manager->loadGamePopupExists());
}

TEST_F(UIEventHelperTest, ChangeGameModeSetsTheModeAndTheBackgroundTheme) {
  StartScene(false, true);
  Call(Helper(), "ChangeGameMode", {3});
  EXPECT_EQ(manager->selectedGameMode, 3);
  EXPECT_EQ(background->currentTheme, 3);
}

TEST_F(UIEventHelperTest, LanguageActionsChangeTheUiAndTheLearningLanguage) {
  StartScene();
  int uiUpdates = 0, learningUpdates = 0;
  ResourcesManager::onLanguageUpdate.Subscribe([&] { ++uiUpdates; });
  Settings::onLearningLanguageUpdate.Subscribe([&] { ++learningUpdates; });
  Call(Helper(), "ChangeLanguage", {"es"});
  EXPECT_EQ(ResourcesManager::currentLanguageCode(), "es");
  Call(Helper(), "ChangeLearningLanguage", {"de"});
  EXPECT_EQ(Settings::learningLanguage(), "de");
  // One change each and one notice each: switching one language must not announce the other.
  EXPECT_EQ(uiUpdates, 1);
  EXPECT_EQ(learningUpdates, 1);
}

TEST_F(UIEventHelperTest, LinksGoToThePlatformOnlyAsWebLinks) {
  StartScene();
  // One link fails on its scheme and the other on its characters, although it begins with https;
  // both leave a warning in the log.
  Call(Helper(), "OpenExternalLink", {"file:///etc/passwd"});
  EXPECT_TRUE(log.Contains("OpenURL refused", engine::LogLevel::Warning));
  Call(Helper(), "OpenExternalLink", {"https://example.org/a b; rm -rf"});
  EXPECT_TRUE(log.Contains("https://example.org/a b; rm -rf", engine::LogLevel::Warning))
      << "a link with spaces never reaches a shell or the browser";
}

TEST_F(UIEventHelperTest, QuitLogAndLoadLevel) {
  StartScene();
  Call(Helper(), "Log", {"hello from a button"});
  EXPECT_TRUE(log.Contains("hello from a button", engine::LogLevel::Message));
  EXPECT_FALSE(engine::Platform::quitRequested());
  Call(Helper(), "QQQ");
  EXPECT_TRUE(engine::Platform::quitRequested());
  bool built = false;
  engine.RegisterScene("Other", [&] { built = true; });
  Call(Helper(), "LoadLevel", {"Other"});
  Step();
  EXPECT_TRUE(built);
  EXPECT_EQ(engine.activeSceneName(), "Other");
}

TEST_F(UIEventHelperTest, WithoutAManagerScreenActionsWarn) {
  // No scene is started here, so there is neither a manager nor a background, and the helper has
  // to be made by hand.
  auto* helper = engine::GameObject::Create("Helper")->AddComponent<UIEventHelper>();
  for (const char* action : {"ChangeScreen", "ChangeScreenLeft", "ChangeScreenRight", "ShowPopup"}) {
    log.Clear();
    Call(*helper, action, {"PackMenu"});
    EXPECT_TRUE(log.Contains("there is no screen manager", engine::LogLevel::Warning)) << action;
  }
  log.Clear();
  Call(*helper, "ChangeGameMode", {1});
  EXPECT_TRUE(log.Contains("no background", engine::LogLevel::Warning));
}

TEST_F(UIEventHelperTest, EveryActionOfTheTargetIsRegisteredTyped) {
  const engine::ComponentType* type = engine::TypeRegistry::Instance().Find("UIEventHelper");
  ASSERT_TRUE(type);
  // Actions are found by their names as text, so a missing or misspelt registration would not stop
  // the build; looking up each name here catches it.
  for (const char* name :
       {"PlaySound", "PlaySoundLocalized", "PlaySoundLearning", "PlaySoundPack", "PlaySoundPackLocalized",
        "PlaySoundPackLearning", "LoadLevel", "ChangeLanguage", "ChangeLearningLanguage", "ChangeScreen",
        "ChangeScreenRight", "ChangeScreenLeft", "ShowPopup", "ShowLoadGamePopup", "ChangeBGM", "ChangeGameMode",
        "OpenExternalLink", "QQQ", "Log"}) {
    const engine::ActionInfo* action = type->FindAction(name);
    ASSERT_TRUE(action) << name;
    EXPECT_TRUE(action->typed) << name;
  }
  // A screen offers them through its bases.
  const engine::ComponentType* screen = engine::TypeRegistry::Instance().Find("UIScreen");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->FindAction("ChangeScreenLeft"));
  EXPECT_TRUE(screen->FindAction("MainMenuSelectMode"));
  EXPECT_TRUE(engine::TypeRegistry::Instance().Find("UIPopup")->FindAction("End"));
}

}  // namespace
