// Building a game's word list from the mix of every pack: the selection
// read, each pack's words copied, the shuffle and the language order.
//
// Goal (Release build): under 1 ms for a catalogue the size of the game's
// (14 packs of 25 words).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "games/GameSettings.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace {

void BM_WordListInitOverTheMix(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  engine::Random::InitState(3);
  {
    engine::Engine engine;
    auto* catalogue = engine::GameObject::Create("AppRoot")->AddComponent<ThemePackController>();
    for (int p = 0; p < 14; ++p) {
      ThemePack pack;
      pack.id = "pack" + std::to_string(p);
      for (int w = 0; w < 25; ++w) {
        Word word;
        word.id = "word" + std::to_string(w);
        word.pt = word.en = word.es = word.de = word.fr = word.it = "word number " + std::to_string(w);
        word.ja = word.zh = word.zhHans = word.zhHant = "ことば" + std::to_string(w);
        pack.words.push_back(word);
      }
      catalogue->packList.push_back(pack);
    }
    const std::string mix = catalogue->GetAvailablePackIDs();
    auto* game = engine::GameObject::CreateUI("Game")->AddComponent<GameSettings>();
    for (auto _ : state) {
      game->Init(mix);
      benchmark::DoNotOptimize(game->gameParts.data());
    }
    state.counters["words"] = static_cast<double>(game->gameParts.size());
  }
  GameSettings::ResetStaticsForTests();
  ThemePackController::ResetStaticsForTests();
}
BENCHMARK(BM_WordListInitOverTheMix)->Unit(benchmark::kMicrosecond);

}  // namespace
