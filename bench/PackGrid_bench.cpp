// A frame of the pack menu on the packaged resources: fourteen packs and the
// mix with every balloon open and swaying in the wind, the mix blending with
// its blender shaking, and the load popup held over it. One iteration is one
// frame of engine work (the frame itself, with layout, and the draw list);
// the rasteriser is not counted. The goal is under 1 ms of CPU (Release).
// LW_BENCH_CONTENT_DIR may name another resource store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "audio/AudioManager.h"
#include "core/Settings.h"
#include "core/SingleVovar.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneDrawList.h"
#include "games/GameSettings.h"
#include "menus/LoadGamePopup.h"
#include "packs/ThemePackController.h"
#include "packs/ThemePackGrid.h"
#include "packs/ThemePackGridElement.h"
#include "packs/ThemePackMix.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"
#include "ui/UIScreen.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

void BM_PackMenuFrameWithSwayingBalloonsAndTheMixBlending(benchmark::State& state) {
  bench::PackagedStore store(state, {"Screens/PackMenu.json", "Objects/ThemePackMix.json"}, 5);
  if (!store.ok()) return;
  {
    engine::Engine e;
    bench::BuildAppRoot(e);
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* screens = engine::GameObject::CreateUI("Screens", canvas);
    screens->rectTransform()->Stretch();
    auto* manager = screens->AddComponent<ScreenManager>();
    manager->startingScreenName = "PackMenu";
    manager->selectedGameMode = 2;
    engine::DrawList list;
    for (int i = 0; i < 120; ++i) bench::Frame(e, list);  // built, every balloon open
    engine::Ref<ThemePackGrid> grid = e.FindObjectOfType<ThemePackGrid>();
    engine::Ref<ThemePackMix> mix = grid ? grid->mix : nullptr;
    if (!mix) {
      state.SkipWithError("the pack menu has no mix");
    } else {
      // A blend that lasts the whole run (its end never comes), already
      // shaking the blender, with the balloons opened again so that they
      // sway and draw.
      mix->blendSpeed = 0.01f;
      mix->OnExecute();
      mix->CancelInvoke("NextScene");
      mix->blendProgress = 0.9f;
      for (auto& element : grid->elements) element->ShowBaloonForever();
      mix->ShowBaloonForever();
      for (int i = 0; i < 30; ++i) bench::Frame(e, list);
      for (auto _ : state) {
        // The run lasts longer than the cover waits for a blend.
        if (LoadGamePopup* cover = LoadGamePopup::instance()) cover->paused = 0;
        bench::Frame(e, list);
      }
      if (!grid || !mix || !mix->blend || !LoadGamePopup::pauseIfExists)
        state.SkipWithError("the pack menu did not stay blending under the held cover");
      else
        state.counters["elements"] = static_cast<double>(grid->elements.size());
      state.counters["triangles"] = list.TriangleCount();
    }
  }
}
BENCHMARK(BM_PackMenuFrameWithSwayingBalloonsAndTheMixBlending)->Unit(benchmark::kMicrosecond);

}  // namespace
