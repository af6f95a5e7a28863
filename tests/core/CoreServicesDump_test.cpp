// The scene dump's "core" section as the app assembles it: the core
// services' lines and the catalogue's.
#include "core/CoreServicesDump.h"

#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "engine/scene/Engine.h"
#include "packs/CatalogueDump.h"

using namespace lw;

namespace {

// Builds the section from the core services' part and the catalogue's, and compares it before and
// after the app's components exist. The first dump shows the starting values; then the components,
// a resource load and a language setting change the shared statics that the second one reads.
nlohmann::json CoreSection() {
  nlohmann::json core = CoreServicesDump();
  AddCatalogueDump(core);
  return core;
}

TEST(CoreServicesDump, ShowsTheLanguagesTheCatalogueAndTheCache) {
  // Declared first so that it is destroyed last, after the engine and the resource root have gone.
  testsupport::CoreStatics statics;
  testsupport::ResourceRoot root;
  testsupport::UseFixtureContent(root);
  engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::Spanish);
  engine::Engine engine;

  const auto before = CoreSection();
  EXPECT_EQ(before["uiLanguage"], "pt");
  EXPECT_EQ(before["hasInit"], false);
  EXPECT_EQ(before["packIds"], nlohmann::json::array());

  auto* app = engine::GameObject::Create("AppRoot");
  app->AddComponent<ThemePackController>();
  app->AddComponent<SingleVovar>();
  (void)ResourcesManager::Load<engine::TextAsset>(AssetsPath::Screens, "MainMenu");
  Settings::SetLearningLanguage("it");

  const auto dump = CoreSection();
  EXPECT_EQ(dump["uiLanguage"], "es");
  EXPECT_EQ(dump["uiLanguageIndex"], 2);
  EXPECT_EQ(dump["learningLanguage"], "it");
  EXPECT_EQ(dump["dictionaryReady"], true);
  EXPECT_EQ(dump["packIds"], nlohmann::json::array({"animals", "food", "special-summer"}));
  EXPECT_EQ(dump["hasInit"], true);
  EXPECT_EQ(dump["hasSpecial"], true);
  // The fixture content is only a dictionary and a packs file, so the MainMenu load finds nothing.
  // The cache keeps its path all the same, and it appears in both lists.
  EXPECT_EQ(dump["cachePaths"], nlohmann::json::array({"Screens/MainMenu"}));
  EXPECT_EQ(dump["cacheMisses"], nlohmann::json::array({"Screens/MainMenu"}));
}

}  // namespace
