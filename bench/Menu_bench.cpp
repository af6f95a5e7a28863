// A frame of the main menu on the packaged resources, the starting scene as
// the game builds it: every floating picture gliding into place at once while
// two fingers drag two of them in circles under the physics (their joints,
// the walls, contacts with the resting pictures), with the strip, the
// decorations and the background. One iteration is one frame of engine work
// (the frame with its fixed steps and layout, and the draw list); the
// rasteriser is not counted. The goal is under 1 ms of CPU (Release).
// LW_BENCH_CONTENT_DIR may name another resource store.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "audio/AudioManager.h"
#include "core/Settings.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/Template.h"
#include "engine/time/Time.h"
#include "engine/ui/SceneDrawList.h"
#include "engine/ui/SpriteRenderer.h"
#include "games/GameSettings.h"
#include "menus/MenuFloatingObjects.h"
#include "menus/MenuStaticObjects.h"
#include "packs/ThemePackController.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

// Where finger `i` is at frame `n`: a circle of 200 units around its picture's place.
engine::Vector2 FingerAt(engine::Vector2 centre, int i, long long n) {
  const float a = static_cast<float>(n) * 0.08f + static_cast<float>(i) * 3.14159f;
  return {centre.x + 200 * std::cos(a) - 200, centre.y + 200 * std::sin(a)};
}

// The starting scene as the game loads it, with the services its frames use.
struct MainScene {
  engine::Engine e;
  engine::EventSystem events{e};
  engine::PhysicsWorld physics{e};
  MainScene() {
    engine::Input::SetScreenSize(1280, 720);
    engine::RegisterTemplateScene(e, "Main", "Scenes/Main");
    e.LoadScene("Main");
  }
};

void BM_MainMenuFrameWithEveryToyRisingAndTwoDrags(benchmark::State& state) {
  bench::PackagedStore store(state, {"Scenes/Main.json", "Screens/MainMenu.json"}, 5);
  if (!store.ok()) return;
  {
    MainScene scene;
    engine::Engine& e = scene.e;
    engine::DrawList list;
    bench::Frame(e, list);  // the scene is built
    Settings::SetLearningLanguage("en");
    for (int i = 0; i < 90; ++i) bench::Frame(e, list);  // the menu is up, its pictures have risen
    MenuFloatingObjects* toys = MenuFloatingObjects::instance.Get();
    if (!toys || toys->rends.size() < 3 || !toys->doneInit) {
      state.SkipWithError("the main menu's pictures did not rise");
    } else {
      // Two fingers on the first two pictures of the left and right columns.
      const engine::Vector2 places[2] = {MenuFloatingObjects::CanvasPosition(*toys->rends[3]->gameObject()),
                                         MenuFloatingObjects::CanvasPosition(*toys->rends[5]->gameObject())};
      for (int i = 0; i < 2; ++i) engine::Input::InjectTouchDown(i, places[i]);
      bench::Frame(e, list);
      long long n = 0;
      for (auto _ : state) {
        // Every picture glides as at the start of a rise, from wherever it is.
        toys->doneInit = false;
        toys->lastAwake = engine::Time::time - 0.5f;
        for (int i = 0; i < 2; ++i) engine::Input::InjectTouchMove(i, FingerAt(places[i], i, ++n));
        bench::Frame(e, list);
      }
      state.counters["pictures"] = static_cast<double>(toys->rends.size());
      state.counters["drags"] = static_cast<double>(toys->drags().size());
      state.counters["triangles"] = list.TriangleCount();
      for (int i = 0; i < 2; ++i) engine::Input::InjectTouchUp(i, FingerAt(places[i], i, n));
      bench::Frame(e, list);
    }
  }
}
BENCHMARK(BM_MainMenuFrameWithEveryToyRisingAndTwoDrags)->Unit(benchmark::kMicrosecond);

// A second of the main menu left alone, drawn by the software renderer at
// 1280x720 as a window's frames are (60 frames, presenting nothing): the
// stains drift and are drawn again each time they have moved their step;
// every other frame finds nothing new. The counter `pixels` is what the
// last frame that drew laid down.
void BM_MainMenuIdleSecondBySoftware(benchmark::State& state) {
  bench::PackagedStore store(state, {"Scenes/Main.json", "Screens/MainMenu.json"}, 5);
  if (!store.ok()) return;
  {
    MainScene scene;
    engine::Engine& e = scene.e;
    auto renderer = engine::Renderer::CreateOffscreen(1280, 720);
    if (!renderer) {
      state.SkipWithError("no offscreen renderer");
      return;
    }
    auto frame = [&] {
      e.Step(1.0f / 60.0f);
      renderer->DrawFrame(false);
    };
    frame();  // the scene is built
    Settings::SetLearningLanguage("en");
    for (int i = 0; i < 300; ++i) frame();  // the menu is up and still but for its stains
    long long pixels = 0;
    for (auto _ : state)
      for (int i = 0; i < 60; ++i) {
        frame();
        if (renderer->lastFrameDrew()) pixels = renderer->lastPixelsDrawn();
      }
    state.counters["pixels"] = static_cast<double>(pixels);
  }
}
BENCHMARK(BM_MainMenuIdleSecondBySoftware)->Unit(benchmark::kMillisecond);

}  // namespace
