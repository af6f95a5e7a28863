// The memory game's frames on the packaged store (the game's own screen,
// card template, pictures and fonts), at size 3 (40 cards). One iteration is
// one frame of engine work: the frame itself, with layout, and the draw list.
//
//   BM_MemoryDealOf40Cards      the frame in which a new board of 40 cards is
//                               dealt over an old one: 40 cards copied from
//                               the card template and set, their pictures
//                               loaded by the loading text's frames before;
//                               with arg 1 the first board of a screen, which
//                               is dealt at once (behind the load popup's
//                               cover) and decodes its pictures in that frame
//   BM_Memory40CardsFlyingAndTurning
//                               a frame with all 40 cards in flight and in
//                               the middle of a turn
//
// Goal (Release build): each under 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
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
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneDrawList.h"
#include "games/GameMemory.h"
#include "games/MemoryGamePart.h"
#include "packs/ThemePackController.h"
#include "ui/ScreenManager.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

// The game's screen on the packaged store, with "animals" dealt at size 3.
class MemoryScene {
 public:
  explicit MemoryScene(benchmark::State& state) : store(state, {"Screens/GameMemory.json"}, 5) {
    if (!store.ok()) return;
    e = std::make_unique<engine::Engine>();
    bench::BuildAppRoot(*e);
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* screens = engine::GameObject::CreateUI("Screens", canvas);
    screens->rectTransform()->Stretch();
    GameSettings::selectedPacks = "animals";
    screens->AddComponent<ScreenManager>()->startingScreenName = "GameMemory";
    bench::Frame(*e, list);
    game = GameMemory::memory();
    if (!game) {
      state.SkipWithError("the memory screen did not open");
      return;
    }
    game->Rebuild(3);
    for (int i = 0; i < 150; ++i) bench::Frame(*e, list);  // dealt and settled
    if (game->parts.size() != 40) state.SkipWithError("no board of 40 cards");
  }
  ~MemoryScene() { e.reset(); }

  // Every card of the board leaves at once (without its flight).
  void ClearBoard() {
    for (auto& card : game->parts)
      if (card) engine::Destroy(card->gameObject());
    game->parts.clear();
    bench::Frame(*e, list);
  }

  bench::PackagedStore store;  // first: it outlives the engine
  std::unique_ptr<engine::Engine> e;
  engine::DrawList list;
  GameMemory* game = nullptr;
};

// Times one frame by the clock (the benchmark uses manual time).
double TimedFrame(engine::Engine& e, engine::DrawList& list) {
  const auto start = std::chrono::steady_clock::now();
  bench::Frame(e, list);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MemoryDealOf40Cards(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  {
    MemoryScene scene(state);
    GameMemory* game = scene.game;
    for (auto _ : state) {
      if (!game) break;
      if (cold) {
        // Without an old board the deal happens at once, pictures and all.
        scene.ClearBoard();
        const auto start = std::chrono::steady_clock::now();
        game->Rebuild(3);
        bench::Frame(*scene.e, scene.list);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        continue;
      }
      // The old board flies out under the loading text, whose frames load
      // the new pictures; the deal comes in the frame that ends the fade,
      // 0.7 s after the call.
      game->Rebuild(3);
      double dealFrame = 0;
      for (int i = 0; i < 120 && game->parts.empty(); ++i) dealFrame = TimedFrame(*scene.e, scene.list);
      if (game->parts.size() != 40) {
        state.SkipWithError("no deal");
        break;
      }
      state.SetIterationTime(dealFrame);
      for (int i = 0; i < 90; ++i) bench::Frame(*scene.e, scene.list);
    }
    if (game) state.counters["cards"] = static_cast<double>(game->parts.size());
  }
}
BENCHMARK(BM_MemoryDealOf40Cards)->Arg(0)->Iterations(12)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryDealOf40Cards)->Arg(1)->Iterations(6)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Memory40CardsFlyingAndTurning(benchmark::State& state) {
  {
    MemoryScene scene(state);
    GameMemory* game = scene.game;
    std::vector<MemoryGamePart*> cards;
    if (game)
      for (auto& c : game->parts) cards.push_back(c.Get());
    // Cards cut loose from the game keep flying and turning without an
    // attempt: no word is spoken when one lands.
    for (MemoryGamePart* c : cards) c->game = nullptr;
    int turning = 0;
    for (auto _ : state) {
      state.PauseTiming();
      turning = 0;
      for (MemoryGamePart* c : cards) {
        if (c->initProgression >= 1) c->initProgression = 0;
        if (!c->turning) c->showing ? c->Hide() : c->Show();
        turning += c->turning ? 1 : 0;
      }
      state.ResumeTiming();
      bench::Frame(*scene.e, scene.list);
    }
    state.counters["turning"] = turning;
    state.counters["triangles"] = scene.list.TriangleCount();
  }
}
BENCHMARK(BM_Memory40CardsFlyingAndTurning)->Unit(benchmark::kMicrosecond);

}  // namespace
