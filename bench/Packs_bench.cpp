// Reading the game's data files: the packs file alone at a large size, and
// the start-up of the core services (dictionary, UI language, learning
// language, catalogue) on content the size of the game's own.
//
// Goals (Release build): a packs file of 100 packs x 50 words under 50 ms;
// the services' start-up under 20 ms. LW_BENCH_CONTENT_DIR may name a
// resource folder (with Localization/dictionary.xml and ThemePacks/packs.xml)
// to time the start-up on that content instead of the generated one.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Serialization.h"
#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "packs/ThemePackController.h"
#include "packs/ThemePackList.h"

using namespace lw;

namespace {

Word MakeWord(const std::string& id) {
  Word w;
  w.id = id;
  w.pt = "palavra " + id;
  w.en = "word " + id;
  w.es = "palabra " + id;
  w.de = "Wörter " + id;
  w.fr = "mot " + id;
  w.it = "parola " + id;
  w.ja = "ことば" + id;
  w.zh = "词" + id;
  w.zhHans = "词语" + id;
  w.zhHant = "詞語" + id;
  return w;
}

std::string PacksDocument(int packs, int words) {
  ThemePackList list;
  for (int p = 0; p < packs; ++p) {
    ThemePack pack;
    pack.id = "pack" + std::to_string(p);
    pack.pt = pack.en = pack.es = pack.de = pack.fr = pack.it = "Pack\n" + std::to_string(p);
    pack.ja = pack.zh = pack.zhHans = pack.zhHant = "包" + std::to_string(p);
    for (int w = 0; w < words; ++w) pack.words.push_back(MakeWord(pack.id + "-" + std::to_string(w)));
    list.packs.push_back(std::move(pack));
  }
  return Serialization::ComposeXML(list);
}

std::string DictionaryDocument(int words) {
  std::vector<Word> list;
  list.reserve(static_cast<size_t>(std::max(words, 0)));
  for (int i = 0; i < words; ++i) list.push_back(MakeWord("key" + std::to_string(i)));
  return Serialization::ComposeXML(list);
}

void BM_DecodePacks100x50(benchmark::State& state) {
  const std::string text = PacksDocument(100, 50);
  for (auto _ : state) {
    auto list = Serialization::DecodeXML<ThemePackList>(text, "ThemePacks/packs");
    if (!list || list->packs.size() != 100) state.SkipWithError("the packs file did not read");
    benchmark::DoNotOptimize(list);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodePacks100x50)->Unit(benchmark::kMillisecond);

void BM_StartUpServices(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  namespace fs = std::filesystem;
  fs::path folder;
  bool generated = false;
  if (const char* given = std::getenv("LW_BENCH_CONTENT_DIR")) {
    folder = given;
  } else {
    // About the size of the game's content: 12 packs of 25 words, 50 UI texts.
    folder = fs::temp_directory_path() / ("lw-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Localization");
    fs::create_directories(folder / "ThemePacks");
    std::ofstream(folder / "Localization" / "dictionary.xml") << DictionaryDocument(50);
    std::ofstream(folder / "ThemePacks" / "packs.xml") << PacksDocument(12, 25);
    generated = true;
  }
  const fs::path previousRoot = engine::ResourceStore::Root();
  engine::ResourceStore::SetRoot(folder);
  engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
  engine::SettingsStore::CloseForTests();
  {
    engine::Engine engine;
    engine::GameObject::Create("AppRoot")->AddComponent<ThemePackController>();
    for (auto _ : state) {
      // A fresh start: nothing read, nothing cached.
      ResourcesManager::ResetStaticsForTests();
      LanguageManager::ResetStaticsForTests();
      Settings::ResetStaticsForTests();
      engine::ResourceStore::ReleaseAll();
      ResourcesManager::Init();
      Settings::Init();
      ThemePackController::Init();
      if (!ThemePackController::instance || ThemePackController::instance->packList.empty())
        state.SkipWithError("the catalogue is empty");
    }
    state.counters["packs"] = ThemePackController::instance ? ThemePackController::instance->packList.size() : 0;
    state.counters["uiTexts"] =
        LanguageManager::loadedLanguages().count("en") ? LanguageManager::loadedLanguages().at("en").Count() : 0;
  }
  ThemePackController::ResetStaticsForTests();
  ResourcesManager::ResetStaticsForTests();
  LanguageManager::ResetStaticsForTests();
  Settings::ResetStaticsForTests();
  engine::Platform::ClearSystemLanguageOverride();
  engine::ResourceStore::SetRoot(previousRoot);
  if (generated) fs::remove_all(folder);
}
BENCHMARK(BM_StartUpServices)->Unit(benchmark::kMillisecond);

}  // namespace
