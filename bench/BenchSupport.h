#pragma once
// What the benchmarks of whole screens share. What a caller may rely on:
// - Frame steps the engine by 1/60 s and builds the scene's draw list at
//   1280x720, as a window's frame would.
// - ResetStatics puts every service's statics back and empties the resource
//   store's cache, so one benchmark never sees what another left behind.
// - PackagedStore makes the packaged store the resource root while it lives
//   (LW_BENCH_CONTENT_DIR, else the one the build made), with the settings
//   store closed, a 1280x720 screen, a fixed seed and the headless audio
//   device; without the files a benchmark needs it skips the benchmark
//   (ok() is false). At its end every static is reset and the previous root
//   comes back. Declare it before the engine, so the engine goes first.
// - BuildAppRoot gives the engine the persistent app root the screens need
//   (the pack catalogue, the audio service, the settings) with English to
//   learn.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "audio/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/SceneDrawList.h"
#include "games/FlashcardsGamePart.h"
#include "games/GameMatch.h"
#include "games/GameSettings.h"
#include "games/MatchGamePart.h"
#include "games/MemoryGamePart.h"
#include "menus/LoadGamePopup.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"
#include "packs/ThemePackController.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"

using namespace lw;

namespace bench {

inline void Frame(engine::Engine& e, engine::DrawList& list) {
  e.Step(1.0f / 60.0f);
  list.Clear();
  engine::BuildSceneDrawList(list, 1280, 720);
  benchmark::DoNotOptimize(list.Vertices().data());
}

inline void ResetStatics() {
  ScreenManager::ResetStaticsForTests();
  UIPopup::ResetStaticsForTests();
  UIEventHelper::ResetStaticsForTests();
  UIBackground::ResetStaticsForTests();
  LoadGamePopup::ResetStaticsForTests();
  GameSettings::ResetStaticsForTests();
  GameMatch::ResetStaticsForTests();
  MatchGamePart::ResetStaticsForTests();
  MemoryGamePart::ResetStaticsForTests();
  FlashcardsGamePart::ResetStaticsForTests();
  ThemePackController::ResetStaticsForTests();
  AudioManager::ResetStaticsForTests();
  SingleVovar::ResetStaticsForTests();
  Settings::ResetStaticsForTests();
  LanguageManager::ResetStaticsForTests();
  ResourcesManager::ResetStaticsForTests();
  MenuFloatingObjects::ResetStaticsForTests();
  MenuStaticObjects::ResetStaticsForTests();
  engine::ResourceStore::ReleaseAll();
}

class PackagedStore {
 public:
  // `needed`: files of the store (paths with their extension) the benchmark
  // cannot run without.
  PackagedStore(benchmark::State& state, std::initializer_list<const char*> needed, int seed)
      : previousRoot(engine::ResourceStore::Root()) {
    engine::Log::SetEchoToStderr(false);
    const char* given = std::getenv("LW_BENCH_CONTENT_DIR");
    const std::filesystem::path store = given ? std::filesystem::path(given) : std::filesystem::path(LW_RESOURCES_DIR);
    for (const char* file : needed)
      if (!std::filesystem::exists(store / file)) {
        state.SkipWithError(
            (std::string("no packaged resources with ") + file + " (build the resources first)").c_str());
        return;
      }
    ResetStatics();
    engine::ResourceStore::SetRoot(store);
    engine::SettingsStore::CloseForTests();
    engine::Screen::SetSize(1280, 720);
    engine::Random::InitState(seed);
    engine::AudioDevice::OpenHeadless();
    opened = true;
  }
  ~PackagedStore() {
    if (!opened) return;
    engine::AudioDevice::Close();
    ResetStatics();
    engine::ResourceStore::SetRoot(previousRoot);
  }
  PackagedStore(const PackagedStore&) = delete;
  PackagedStore& operator=(const PackagedStore&) = delete;

  bool ok() const { return opened; }

 private:
  std::filesystem::path previousRoot;
  bool opened = false;
};

inline void BuildAppRoot(engine::Engine& e) {
  e.BeginBuild();
  auto* root = engine::GameObject::Create("AppRoot");
  root->AddComponent<ThemePackController>();
  root->AddComponent<AudioManager>();
  root->AddComponent<SingleVovar>();
  e.EndBuild(root);
  Settings::SetLearningLanguage("en");
}

}  // namespace bench
