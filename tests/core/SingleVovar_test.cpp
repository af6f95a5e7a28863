#include "core/SingleVovar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/settings/SettingsStore.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the UI action target: a registered type deriving from
// "UIEventHelper" with its "ShowPopup" action.
class PopupProbe : public engine::Component {
 public:
  // Filled by the action registered at the end of the code, one entry per call.
  std::vector<std::string> shown;
};

// A file that does not exist gives an empty list, and the line break after the last line adds no
// extra entry.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SingleVovarTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the content root and the data folder already
  // exist here. German is fixed so that the expected "de" does not depend on the machine running
  // the tests.
  SingleVovarTest() {
    testsupport::UseFixtureContent(root);
    OpenData();
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::German);
  }
  void OpenData() {
    engine::SettingsStore::Open(data.path());
    engine::Platform::SetDataFolder(data.path());
  }
  // The starting scene: the app root carrying the catalogue.
  static SingleVovar* MakeRoot(const std::string& name = "AppRoot") {
    // The catalogue goes on first, so it is already on the object when SingleVovar arrives and
    // starts the services.
    auto* object = engine::GameObject::Create(name);
    object->AddComponent<ThemePackController>();
    return object->AddComponent<SingleVovar>();
  }
  // One run of the app: a fresh process (statics), the same data folder.
  void Launch(int frames = 2) {
    // The reset comes first, and the folder and language are set again after it. The data folder
    // itself is kept, so the settings and analytics of earlier launches add up.
    testsupport::ResetCoreStatics();
    OpenData();
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::German);
    // Lives until the end of this function, so each launch ends with its engine gone.
    engine::Engine run;
    MakeRoot();
    for (int i = 0; i < frames; ++i) run.Step(kFrame);
  }

  testsupport::CoreStatics statics;
  testsupport::ResourceRoot root;
  testsupport::ScratchDir data;
};

TEST_F(SingleVovarTest, TheServicesStartInTheirOrder) {
  const auto names = SingleVovar::StartupStepNames();
  // Gives the position of a step, or the size of the list if the name is missing. Since each
  // comparison is a strict less-than and the last step is checked against the size, the chain also
  // proves that all three names are present.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  ASSERT_LT(at("ResourcesManager.Init"), static_cast<long>(names.size()));
  EXPECT_LT(at("ResourcesManager.Init"), at("Settings.Init"));
  EXPECT_LT(at("Settings.Init"), at("ThemePackController.Init"));
  EXPECT_LT(at("ThemePackController.Init"), static_cast<long>(names.size()));

  // Each step finds the ones before it done.
  std::vector<std::string> seen;
  // Each subscriber notes the state of the service that should have started before its own. They
  // have to be in place before MakeRoot, because the announcements are over by the time it
  // returns.
  ResourcesManager::onLanguageUpdate.Subscribe([&] {
    seen.push_back(std::string("language ") + (LanguageManager::ready() ? "after dictionary" : "before dictionary"));
  });
  Settings::onLearningLanguageUpdate.Subscribe(
      [&] { seen.push_back("learning language with UI " + ResourcesManager::currentLanguageCode()); });
  ThemePackController::onControllerInit.Subscribe(
      [&] { seen.push_back("catalogue with learning " + Settings::learningLanguage()); });
  engine::Engine engine;
  SingleVovar* app = MakeRoot();
  // "de" comes from the language override, and "null" is what Settings holds when nothing has been
  // stored.
  EXPECT_EQ(seen, (std::vector<std::string>{"language after dictionary", "learning language with UI de",
                                            "catalogue with learning null"}));
  EXPECT_EQ(SingleVovar::instanceClass.Get(), app);
  EXPECT_EQ(SingleVovar::instance.Get(), app->gameObject());
  EXPECT_TRUE(app->gameObject()->dontDestroyOnLoad);
  EXPECT_EQ(ThemePackController::instance->GetAvailablePackIDs(), "animals,food,special-summer");
}

TEST_F(SingleVovarTest, OpenAppIsSentBeforeTheFirstFrameThenTheLaunchIsCounted) {
  engine::Engine engine;
  MakeRoot();
  // Attaching the root has written neither the event nor the count yet; both appear with the first
  // Step.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "analytics.jsonl"));
  EXPECT_FALSE(engine::SettingsStore::HasKey("playcount"));
  engine.Step(kFrame);
  EXPECT_EQ(Lines(data.path() / "analytics.jsonl"),
            std::vector<std::string>{R"({"event":"openApp","parameters":{"language":"de"}})"});
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
  // A second frame must not count the launch again.
  engine.Step(kFrame);
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
}

TEST_F(SingleVovarTest, EachLaunchAddsOne) {
  Launch();
  Launch();
  Launch();
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 3);
  EXPECT_EQ(engine::SettingsStore::GetString("learningLang"), "null");
  // Three launches leave three lines, so the file is appended to and not rewritten.
  EXPECT_EQ(Lines(data.path() / "analytics.jsonl").size(), 3u);
}

TEST_F(SingleVovarTest, AStoredCountOfAnotherKindStartsAgainAtOne) {
  // Text under the counter's key is not taken as a number, and the count comes out as 1.
  engine::SettingsStore::SetString("playcount", "many");
  engine::Engine engine;
  MakeRoot();
  engine.Step(kFrame);
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
}

TEST_F(SingleVovarTest, ARootThatComesWithALaterSceneStartsNothing) {
  int languageUpdates = 0, catalogueAnnouncements = 0;
  ResourcesManager::onLanguageUpdate.Subscribe([&] { ++languageUpdates; });
  ThemePackController::onControllerInit.Subscribe([&] { ++catalogueAnnouncements; });
  engine::Engine engine;
  SingleVovar* app = MakeRoot();
  engine.Step(kFrame);
  ThemePackController* catalogue = ThemePackController::instance.Get();

  // The next scene brings a root of its own, as happens when each scene carries one so that it can
  // be started alone.
  engine.RegisterScene("Next", [] { MakeRoot("LaterRoot"); });
  ASSERT_TRUE(engine.LoadScene("Next"));
  engine.Step(kFrame);
  engine.Step(kFrame);

  // The first root outlives the scene change because it is marked dontDestroyOnLoad, and the
  // newcomer is gone after two frames.
  EXPECT_NE(engine.Find("AppRoot"), nullptr);
  EXPECT_EQ(engine.Find("LaterRoot"), nullptr);
  EXPECT_EQ(SingleVovar::instanceClass.Get(), app);
  EXPECT_EQ(SingleVovar::instance.Get(), app->gameObject());
  EXPECT_EQ(ThemePackController::instance.Get(), catalogue);
  // Removing the later root's catalogue must not clear the shared state that belongs to the live
  // one.
  EXPECT_TRUE(ThemePackController::hasInit);
  EXPECT_EQ(languageUpdates, 1);
  EXPECT_EQ(catalogueAnnouncements, 1);
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
  EXPECT_EQ(Lines(data.path() / "analytics.jsonl").size(), 1u);
}

TEST_F(SingleVovarTest, ASecondRootComponentOnTheRootIsRemovedAlone) {
  int languageUpdates = 0;
  ResourcesManager::onLanguageUpdate.Subscribe([&] { ++languageUpdates; });
  engine::Engine engine;
  SingleVovar* app = MakeRoot();
  engine::LogCapture log;
  // Both components now share one object. Destroying the object, as suits a second root elsewhere,
  // would take the live root with it, so the extra component alone has to go.
  app->gameObject()->AddComponent<SingleVovar>();
  engine.Step(kFrame);
  EXPECT_NE(engine.Find("AppRoot"), nullptr);
  EXPECT_EQ(app->gameObject()->GetComponents<SingleVovar>().size(), 1u);
  EXPECT_EQ(SingleVovar::instanceClass.Get(), app);
  EXPECT_EQ(languageUpdates, 1);
  EXPECT_TRUE(log.Contains("second SingleVovar", engine::LogLevel::Warning));
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
}

TEST_F(SingleVovarTest, AFailingStepDoesNotCutTheStartUpShort) {
  // Throws while Settings.Init is announcing. The error has to be logged, and the catalogue step
  // after it still has to run.
  Settings::onLearningLanguageUpdate.Subscribe([] { throw std::runtime_error("broken subscriber"); });
  engine::LogCapture log;
  engine::Engine engine;
  MakeRoot();
  EXPECT_TRUE(log.Contains("broken subscriber", engine::LogLevel::Error));
  EXPECT_EQ(Settings::learningLanguage(), "null") << "the step itself went on";
  EXPECT_TRUE(ThemePackController::hasInit);
  // The three packs are those of the fixture content: animals, food and special-summer.
  EXPECT_EQ(ThemePackController::instance->packList.size(), 3u);
  engine.Step(kFrame);
  EXPECT_EQ(engine::SettingsStore::GetInt("playcount"), 1);
}

TEST_F(SingleVovarTest, TheFontsAreTheLiveRootsFields) {
  // With no live root the accessor gives null, so callers can ask before the start-up.
  EXPECT_EQ(SingleVovar::latinFontRegular(), nullptr);
  engine::Engine engine;
  SingleVovar* app = MakeRoot();
  const auto regular = std::make_shared<engine::Asset>();
  const auto bold = std::make_shared<engine::Asset>();
  // Two of the four fields are set, one in each family and each with a different weight, so an
  // accessor that returned the wrong field would show.
  app->_latinFontRegular = regular;
  app->_extendedFontBold = bold;
  EXPECT_EQ(SingleVovar::latinFontRegular(), regular);
  EXPECT_EQ(SingleVovar::latinFontBold(), nullptr);
  EXPECT_EQ(SingleVovar::extendedFontRegular(), nullptr);
  EXPECT_EQ(SingleVovar::extendedFontBold(), bold);
}

TEST_F(SingleVovarTest, ShowRateAsksTheUiActionTargetForTheRatePopup) {
  engine::Engine engine;
  SingleVovar* app = MakeRoot();
  {
    engine::LogCapture log;
    // No target exists yet, so the request ends in a logged error that names the popup.
    app->ShowRate();
    EXPECT_TRUE(log.Contains("RatePopup", engine::LogLevel::Error));
  }
  auto* screen = engine::GameObject::Create("MainMenu")->AddComponent<PopupProbe>();
  // Reached the way a template reaches it.
  const auto* type = engine::TypeRegistry::Instance().Find("SingleVovar");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->FindAction("ShowRate"), nullptr);
  type->FindAction("ShowRate")->call(*app, nlohmann::json::array());
  // The probe was found through its registered base name, as its own class is unknown to the code
  // being tested.
  EXPECT_EQ(screen->shown, std::vector<std::string>{"RatePopup"});
}

TEST_F(SingleVovarTest, TheRootsComponentsAreRegisteredForTemplates) {
  // Templates look components up by these exact texts, so a renamed registration would break them
  // without a compile error.
  for (const char* name : {"SingleVovar", "VersionChecker", "PlatformDisable", "ThemePackController"})
    EXPECT_NE(engine::TypeRegistry::Instance().Find(name), nullptr) << name;
}

}  // namespace

// Naming "UIEventHelper" as the base is what lets the probe receive the popup request. The action
// expects the popup's name as its first argument, and both at(0) and get throw if it is missing or
// not a string.
LW_REGISTER_COMPONENT_NAMED(PopupProbe, "SingleVovarTestPopupProbe") {
  type.Base("UIEventHelper").Action("ShowPopup", [](PopupProbe& probe, const nlohmann::json& args) {
    probe.shown.push_back(args.at(0).get<std::string>());
  });
}
