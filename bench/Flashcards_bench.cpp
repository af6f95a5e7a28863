// A frame of a swipe between two flashcards: a finger held on the swipe area
// drags the carousel back and forth between a fifth and four fifths of a
// page, so both cards (pictures, texts, a row of letters each) are on
// screen and move every frame. One iteration is one frame of engine work
// (input, the carousel, layout) and the draw list. The cards, their
// templates, pictures and fonts are the packaged resources'.
//
// Goal (Release build): under 1 ms of CPU a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDrawList.h"
#include "games/FlashcardsGamePart.h"
#include "games/GameFlashcards.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

Word MakeWord(const std::string& id, const std::string& en, const std::string& pt, const std::string& es) {
  Word w;
  w.id = id;
  w.en = en;
  w.pt = pt;
  w.es = es;
  w.de = w.fr = w.it = en;
  w.ja = "ことば";
  w.zh = w.zhHans = w.zhHant = "词";
  return w;
}

void BM_FlashcardsSwipeBetweenTwoCards(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const fs::path previousRoot = engine::ResourceStore::Root();
  engine::ResourceStore::SetRoot(LW_RESOURCES_DIR);
  if (!engine::ResourceStore::Exists(engine::AssetKind::Template, "Objects/FlashcardsGamePart")) {
    state.SkipWithError("no packaged resources with the flashcards templates (build them first)");
    engine::ResourceStore::SetRoot(previousRoot);
    return;
  }
  engine::SettingsStore::CloseForTests();
  engine::Random::InitState(5);
  engine::Screen::SetSize(1280, 720);
  Settings::SetLearningLanguage("en");
  {
    engine::Engine e;
    engine::EventSystem events(e);
    engine::Input::SetScreenSize(1280, 720);
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* swipe = engine::GameObject::CreateUI("SwipeArea", canvas);
    swipe->rectTransform()->Stretch();
    swipe->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* cards = engine::GameObject::CreateUI("Cards", canvas);
    cards->rectTransform()->Stretch();
    auto* game = cards->AddComponent<GameFlashcards>();
    swipe->AddComponent<GameFlashcardsDragListener>()->game = game;
    game->gameParts = {
        {"elephant", "animals", MakeWord("elephant", "elephant", "elefante", "elefante")},
        {"firetruck", "vehicles", MakeWord("firetruck", "fire truck", "caminhão de bombeiros", "camión de bomberos")},
        {"cat", "animals", MakeWord("cat", "cat", "gato", "gato")}};
    game->objectParts.resize(game->gameParts.size());
    game->languageOrder = GameSettings::BuildLanguageOrder("en", "pt");
    GameSettings::hasInit = true;
    game->StartGame();
    engine::DrawList list;
    bench::Frame(e, list);

    // A finger down in the lower part of the swipe area, then a drag toward
    // the next card, held between a fifth and four fifths of a page.
    const engine::Vector2 size = engine::Input::canvasSize();
    engine::Vector2 finger{size.x * 0.9f, 40};
    engine::Input::InjectTouchDown(0, finger);
    bench::Frame(e, list);
    const float step = size.x * 0.6f / 30;  // 0.6 page in half a second
    float direction = -1;
    for (int i = 0; i < 8; ++i) {
      finger.x -= step;
      engine::Input::InjectTouchMove(0, finger);
      bench::Frame(e, list);
    }
    double slowest = 0;
    for (auto _ : state) {
      const float t = game->currTransValue;
      if (t > 0.8f) direction = 1;
      if (t < 0.2f) direction = -1;
      finger.x += direction * step;
      const auto start = std::chrono::steady_clock::now();
      engine::Input::InjectTouchMove(0, finger);
      bench::Frame(e, list);
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    int pages = 0;
    for (int i = 0; i < game->wordCount(); ++i) pages += game->PartObject(i) ? 1 : 0;
    if (pages != 2) state.SkipWithError("the swipe did not show two cards");
    state.counters["cards"] = pages;
    state.counters["slowestFrameUs"] = slowest;
    state.counters["triangles"] = list.TriangleCount();
    engine::Input::InjectTouchUp(0, finger);
  }
  bench::ResetStatics();
  engine::ResourceStore::SetRoot(previousRoot);
}
BENCHMARK(BM_FlashcardsSwipeBetweenTwoCards)->Unit(benchmark::kMicrosecond);

}  // namespace
