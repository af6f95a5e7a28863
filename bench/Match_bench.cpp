// The letter-match game's busiest frame: four pins stamping into their
// slots and then their four star bursts, while the child swipes the
// carousel with the neighbour page in view. Everything is the game's own:
// the packaged store's templates, pictures, fonts and clips, the app root
// with the audio service on the headless device, the animals pack.
//
// One iteration is one frame of engine work (the frame itself, with layout,
// and the draw list). Every 30 frames, untimed, the page starts over: fresh
// slots and pins, the swipe back at 0.15 of a page, four pins let go on
// their slots. The goal (Release build) is under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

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
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneDrawList.h"
#include "games/GameMatch.h"
#include "games/MatchGamePart.h"
#include "games/MatchLetterController.h"
#include "games/MatchPinController.h"
#include "packs/ThemePackController.h"
#include "ui/UIEventHelper.h"

using namespace lw;

namespace {

constexpr int kCycle = 30;  // frames: the stamp (0.3 s) and the burst (0.2 s)
constexpr int kStamps = 4;

// Fresh slots and pins, the swipe at 0.15, four pins let go on their slots.
bool StartCycle(GameMatch& game) {
  game.inSwipe = true;
  game.SetTransition(0);
  MatchGamePart* page = game.currentPage();
  if (!page) return false;
  page->letterController->SetAsset();
  page->pinController->SetAsset();
  game.SetTransition(0.15f);
  int dropped = 0;
  for (size_t j = 0; j < page->letters.size() && dropped < kStamps; ++j)
    for (auto& pin : page->pinController->pins)
      if (!pin.placed && pin.letter == page->letters[j] && pin.object) {
        pin.object->transform()->SetPosition(page->lettersRects[j]->transform()->position());
        page->OnReleasePin(pin.object->rectTransform(), pin.letter);
        ++dropped;
        break;
      }
  return dropped == kStamps;
}

void BM_MatchFourStampsDuringASwipe(benchmark::State& state) {
  bench::PackagedStore store(state, {"Objects/MatchGamePart.json"}, 3);
  if (!store.ok()) return;
  {
    engine::Engine e;
    bench::BuildAppRoot(e);

    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<UIEventHelper>();
    auto* object = engine::GameObject::CreateUI("Game", canvas);
    object->rectTransform()->Stretch();
    auto* game = object->AddComponent<GameMatch>();
    // Four animals of at least six letters.
    if (const ThemePackController* catalogue = ThemePackController::instance.Get())
      if (const ThemePack* animals = catalogue->GetPackage("animals"))
        for (size_t i = 0; i < animals->words.size() && game->gameParts.size() < 4; ++i)
          if (animals->words[i].en.size() >= 6 && animals->words[i].en.find(' ') == std::string::npos)
            game->gameParts.emplace_back(*animals, static_cast<int>(i));
    game->objectParts.resize(game->gameParts.size());
    game->languageOrder = GameSettings::BuildLanguageOrder("en", "en");
    GameSettings::hasInit = true;
    engine::DrawList list;
    bench::Frame(e, list);
    game->StartGame();
    for (int i = 0; i < 90; ++i) bench::Frame(e, list);  // the first word spoken, glyphs cached
    if (!StartCycle(*game)) {
      state.SkipWithError("no page with four pins to drop");
      return;
    }

    int frame = 0, cycles = 0;
    double slowest = 0;  // microseconds
    for (auto _ : state) {
      if (++frame == kCycle) {
        state.PauseTiming();
        frame = 1;
        ++cycles;
        StartCycle(*game);
        state.ResumeTiming();
      }
      const auto start = std::chrono::steady_clock::now();
      game->Drag(4);  // the finger moves on a little each frame
      bench::Frame(e, list);
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["cycles"] = cycles;
    state.counters["slowestFrameUs"] = slowest;
    state.counters["triangles"] = list.TriangleCount();
    state.counters["pages"] = static_cast<double>(game->PartObject(game->currentIndex) != nullptr) +
                              static_cast<double>(game->PartObject(game->WrapIndex(game->currentIndex + 1)) != nullptr);
  }
}
BENCHMARK(BM_MatchFourStampsDuringASwipe)->Unit(benchmark::kMicrosecond);

}  // namespace
