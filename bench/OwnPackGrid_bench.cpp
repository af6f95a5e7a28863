// The pack grid's first frame (the frame that builds every cell and loads
// its cover) with the shipped packs alone, and with 50 own packs of 100
// words each after them. The goal: the own packs slow that frame by at most
// 20 %. Both figures are printed; compare them in a Release build.
// BM_OwnPacksOpen is what start-up spends reading those 50 packs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "BenchSupport.h"
#include "engine/render/DrawList.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "packs/OwnPacks.h"
#include "packs/ThemePackGrid.h"
#include "ui/ScreenManager.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

// A data folder with 50 own packs of 100 words, each word with a picture
// and its small copy (the shipped pictures of one pack, over and over),
// written straight as the store lays them out. Made once.
const fs::path& FiftyPacks() {
  static const fs::path folder = [] {
    const fs::path data = fs::temp_directory_path() / ("lw-bench-own-packs-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const fs::path shipped = fs::path(LW_RESOURCES_DIR) / "ThemePacks" / "assets" / "animals";
    const char* words[] = {"cat", "dog", "fox", "frog", "bear"};
    for (int p = 0; p < 50; ++p) {
      char id[16];
      std::snprintf(id, sizeof id, "own-bench%03d", p);
      const fs::path dir = data / "packs" / id;
      fs::create_directories(dir / "pictures");
      nlohmann::json pack = {{"format", 1},   {"id", id},        {"names", {{"en", "Pack " + std::to_string(p)}}},
                             {"cover", "w1"}, {"nextWord", 101}, {"made", p}};
      nlohmann::json list = nlohmann::json::array();
      for (int w = 1; w <= 100; ++w) {
        const std::string word = "w" + std::to_string(w);
        const std::string source = words[w % 5];
        fs::copy_file(shipped / (source + ".png"), dir / "pictures" / (word + ".png"));
        fs::copy_file(shipped / (source + "_thumb.png"), dir / "pictures" / (word + "_thumb.png"));
        list.push_back(
            {{"id", word}, {"texts", {{"en", source}}}, {"picture", true}, {"clips", nlohmann::json::array()}});
      }
      pack["words"] = list;
      std::ofstream(dir / "pack.json") << pack.dump(2);
    }
    std::atexit(
        [] { fs::remove_all(fs::temp_directory_path() / ("lw-bench-own-packs-" + std::to_string(::getpid()))); });
    return data;
  }();
  return folder;
}

// range(0): how many own packs (0 or 50).
void BM_PackGridFirstFrame(benchmark::State& state) {
  bench::PackagedStore store(state, {"Screens/PackMenu.json", "Objects/ThemePackGridElement.json"}, 5);
  if (!store.ok()) return;
  const bool own = state.range(0) > 0;
  if (own) {
    OwnPacks::Open(FiftyPacks());
  } else {
    OwnPacks::Close();
  }
  size_t cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::ResourceStore::ReleaseAll();
    {
      engine::Engine e;
      bench::BuildAppRoot(e);
      engine::DrawList list;
      auto* canvas = engine::GameObject::CreateUI("Canvas");
      canvas->AddComponent<engine::Canvas>();
      auto* screens = engine::GameObject::CreateUI("Screens", canvas);
      screens->rectTransform()->Stretch();
      auto* manager = screens->AddComponent<ScreenManager>();
      manager->startingScreenName = "PackMenu";
      manager->selectedGameMode = 1;
      state.ResumeTiming();
      bench::Frame(e, list);  // the screen and its grid are built
      bench::Frame(e, list);
      state.PauseTiming();
      engine::Ref<ThemePackGrid> grid = e.FindObjectOfType<ThemePackGrid>();
      cells = grid ? grid->elements.size() : 0;
    }
    bench::ResetStatics();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(cells);
  OwnPacks::Close();
}
BENCHMARK(BM_PackGridFirstFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_OwnPacksOpen(benchmark::State& state) {
  const fs::path& data = FiftyPacks();
  for (auto _ : state) {
    OwnPacks::Open(data);
    benchmark::DoNotOptimize(OwnPacks::List().size());
  }
  state.counters["packs"] = static_cast<double>(OwnPacks::List().size());
  OwnPacks::Close();
}
BENCHMARK(BM_OwnPacksOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
