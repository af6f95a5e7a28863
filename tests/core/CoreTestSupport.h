#pragma once
// One place that puts every static of the core services, the audio service,
// the theme pack catalogue and the menus back to its starting value, with the engine
// stores they use, so no test sees what another left behind. Use CoreStatics
// as the first member of a fixture (or the first local of a test), before
// the engine.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "audio/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "core/SingleVovar.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StaticState.h"
#include "engine/resources/ResourceStore.h"
#include "engine/settings/SettingsStore.h"
#include "games/GameMatch.h"
#include "games/GameSettings.h"
#include "games/MatchGamePart.h"
#include "games/SetCustomThemePackImage.h"
#include "games/SetThemePackAsset.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"
#include "menus/StoreLinks.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace testsupport {

// Every static of the engine and the game back as a fresh process has it
// (each registers its own reset).
inline void ResetCoreStatics() { engine::StaticState::ResetAll(); }

// Resets at construction and again at destruction.
class CoreStatics {
 public:
  CoreStatics() { ResetCoreStatics(); }
  ~CoreStatics() { ResetCoreStatics(); }
  CoreStatics(const CoreStatics&) = delete;
  CoreStatics& operator=(const CoreStatics&) = delete;
};

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A resource folder of the test's own (apart from any ScratchDir), made the
// store's root while it lives.
class ResourceRoot {
 public:
  ResourceRoot() : previous(engine::ResourceStore::Root()) {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "resources";
    for (auto& c : name)
      if (c == '/') c = '_';
    folder = std::filesystem::temp_directory_path() /
             ("lw-resources-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::ResourceStore::SetRoot(folder);
  }
  ~ResourceRoot() {
    engine::ResourceStore::SetRoot(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  ResourceRoot(const ResourceRoot&) = delete;
  ResourceRoot& operator=(const ResourceRoot&) = delete;

  // Writes `text` at `relative` ("ThemePacks/packs.xml").
  void Put(const std::string& relative, const std::string& text) {
    const auto file = folder / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Copies the fixture `fixture` to `relative`.
  void PutFixture(const std::string& relative, const std::string& fixture) {
    Put(relative, ReadFile(Fixture(fixture)));
  }

  const std::filesystem::path& path() const { return folder; }

 private:
  std::filesystem::path folder;
  std::filesystem::path previous;
};

// The fixture content: a dictionary and a packs file.
inline void UseFixtureContent(ResourceRoot& root) {
  root.PutFixture("Localization/dictionary.xml", "resources/Localization/dictionary.xml");
  root.PutFixture("ThemePacks/packs.xml", "resources/ThemePacks/packs.xml");
}

}  // namespace testsupport
