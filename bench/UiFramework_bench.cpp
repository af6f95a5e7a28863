// The UI framework's frame: a screen change sliding two screens while the
// background moves and its stains drift, with two popups open over the full
// dimmer. One iteration is one frame of engine work (the frame itself, with
// layout, and the draw list); a new change starts in the frame after one
// ends, so the screens' instantiation counts too. The goal is under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Settings.h"
#include "engine/log/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneDrawList.h"
#include "engine/ui/SpriteRenderer.h"
#include "ui/ScreenManager.h"
#include "ui/UIBackground.h"
#include "ui/UIEventHelper.h"
#include "ui/UIPopup.h"

using namespace lw;

namespace {

namespace fs = std::filesystem;

// Builds one button as template text by splicing the name, position and call between raw-string
// pieces. The arguments go in unescaped, so a quote or backslash in one of them would end the JSON
// string early. The name serves twice, as the object's name and as its label text.
std::string Button(const std::string& name, int x, int y, const std::string& call) {
  return R"({ "name": ")" + name + R"(", "rect": { "anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "sizeDelta": [400, 300] },
    "components": [ { "type": "Image", "imageType": "Sliced", "border": [48, 48, 48, 56], "color": [0.4, 0.6, 0.9, 1] },
                    { "type": "UIShadow", "intensity": 0.35, "range": 12 },
                    { "type": "DynamicUI", "onExecute": [ { "target": "/", "component": "UIScreen", "call": ")" +
         call + R"(", "args": [1] } ] } ],
    "children": [
      { "name": "Picture", "rect": { "anchoredPosition": [0, 40], "sizeDelta": [200, 200] },
        "components": [ { "type": "Image", "raycastTarget": false } ] },
      { "name": "Label", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 90] },
        "components": [ { "type": "Text", "text": ")" +
         name + R"(", "fontSize": 70, "alignment": "MiddleCenter", "raycastTarget": false },
                        { "type": "UIShadow", "intensity": 0.45, "range": 5 } ] } ] })";
}

std::string Screen(const std::string& name, int cells) {
  std::string children = R"({ "name": "Title", "rect": { "anchoredPosition": [0, 450], "sizeDelta": [1400, 200] },
      "components": [ { "type": "Text", "text": "Little Words", "fontSize": 150, "alignment": "MiddleCenter" },
                      { "type": "UIShadow" } ] })";
  // Four cells to a row: i = 5 gives x = -600 + 400 * 1 = -200 and y = 150 - 320 * 1 = -170. Each
  // button brings its own leading comma because the title is always in the list before it.
  for (int i = 0; i < cells; ++i)
    children +=
        ",\n" + Button(name + std::to_string(i), -600 + 400 * (i % 4), 150 - 320 * (i / 4), "MainMenuSelectMode");
  return R"({ "name": ")" + name + R"(", "rect": { "stretch": true },
  "components": [ { "type": "CanvasGroup" }, { "type": "UIScreen" } ],
  "children": [ )" +
         children + " ] }";
}

std::string Popup() {
  std::string children;
  // Two rows of three: i = 4 gives x = -430 + 430 * 1 = 0 and y = 60 - 250 * 1 = -190. The comma
  // after the window's title is part of the template below, so the first button must come without
  // one.
  for (int i = 0; i < 6; ++i)
    children +=
        (i ? ",\n" : "") + Button("Language" + std::to_string(i), -430 + 430 * (i % 3), 60 - 250 * (i / 3), "End");
  return R"({ "name": "Popup", "rect": { "stretch": true },
  "components": [ { "type": "UIPopup", "onBack": [ { "call": "End" } ] } ],
  "children": [ { "name": "Window", "rect": { "sizeDelta": [1420, 860] },
    "components": [ { "type": "Image", "imageType": "Sliced", "border": 72 }, { "type": "UIShadow" } ],
    "children": [ { "name": "Title", "rect": { "anchoredPosition": [0, 300], "sizeDelta": [1200, 170] },
                    "components": [ { "type": "Text", "text": "Which language do you want to learn?", "fontSize": 76 } ] },
                  )" +
         children + " ] } ] }";
}

// Both pictures start with alpha 0. The names in firstSet, secondSet and toRotate are those of the
// two children, so a renamed child has to be renamed there as well.
const char* kDimmer = R"({ "name": "ScreenDimmer", "rect": { "stretch": true },
  "components": [ { "type": "ScreenDimmer", "firstSet": ["Shade"], "secondSet": ["Rays"], "toRotate": ["Rays"] } ],
  "children": [ { "name": "Shade", "rect": { "stretch": true }, "components": [ { "type": "Image", "color": [0.2, 0.2, 0.3, 0] } ] },
                { "name": "Rays", "rect": { "sizeDelta": [2600, 2600] }, "components": [ { "type": "Image", "color": [1, 1, 1, 0] } ] } ] })";

// An output stream does not create folders, so they are made first. The temporary stream is closed
// at the end of its statement, which means the text is on disk before the engine looks for it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The step is a fixed 1/60 s rather than measured time, so the animations advance equally per
// iteration on a slow and a fast machine. The same list is emptied and refilled, as a running game
// would do, and its vertices are handed to DoNotOptimize so that building them counts as used.
void Frame(engine::Engine& e, engine::DrawList& list) {
  e.Step(1.0f / 60.0f);
  list.Clear();
  engine::BuildSceneDrawList(list, 1280, 720);
  benchmark::DoNotOptimize(list.Vertices().data());
}

// The library may call this function several times while it looks for an iteration count, so each
// call sets up its own templates and engine and puts the shared state back at the end. Setup
// outside the loop is not timed.
void BM_ScreenChangeWithBackgroundAndTwoPopups(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  // The process number in the folder name keeps two benchmarks running at once from deleting each
  // other's templates.
  const fs::path folder = fs::temp_directory_path() / ("lw-bench-ui-" + std::to_string(::getpid()));
  Write(folder / "Utils/ScreenDimmer.json", kDimmer);
  Write(folder / "Screens/Menu.json", Screen("Menu", 4));
  Write(folder / "Screens/Packs.json", Screen("Packs", 12));
  Write(folder / "Popups/Popup.json", Popup());
  // Kept so that benchmarks run later in the same process find the resource root they expect.
  const fs::path previousRoot = engine::ResourceStore::Root();
  engine::ResourceStore::SetRoot(folder);
  engine::SettingsStore::CloseForTests();
  engine::Screen::SetSize(1280, 720);
  Settings::SetLearningLanguage("en");
  {
    // The block around the engine ends its life, and that of its objects, before the statics are
    // reset and the template folder is removed below.
    engine::Engine e;
    auto* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* bg = engine::GameObject::Create("Background", canvas);
    auto* paper = engine::GameObject::Create("PaperContainer", bg);
    engine::GameObject::Create("Blobs", bg);
    auto tile = engine::Sprite::Solid(512, 512, {255, 250, 235, 255});
    engine::SpriteRenderer* first = nullptr;
    // Three rows of seven tiles, 21 in all, with x from -1536 to 1536 and y from -512 to 512. They
    // share one sprite; the tile made first is the one the background gets as its paperImage.
    for (int y = -1; y <= 1; ++y)
      for (int x = -3; x <= 3; ++x) {
        auto* t = engine::GameObject::Create("Paper", paper);
        t->transform()->SetLocalPosition({512.0f * x, 512.0f * y, 0});
        auto* r = t->AddComponent<engine::SpriteRenderer>();
        r->sprite = tile;
        if (!first) first = r;
      }
    // The component's fields are filled between BeginBuild and EndBuild, so the background is
    // complete when its build is closed.
    e.BeginBuild();
    auto* background = bg->AddComponent<UIBackground>();
    background->paperImage = first;
    background->possibleStains = {engine::Sprite::Solid(512, 512, {255, 255, 255, 255})};
    background->blobSpeed = 40;
    background->menuTheme = {{1, 0.97f, 0.9f, 1}, {{1, 0.7f, 0.4f, 0.45f}, {0.5f, 0.8f, 1, 0.4f}}};
    background->mode1Theme = {{0.9f, 0.95f, 1, 1}, {{0.4f, 0.7f, 1, 0.45f}}};
    e.EndBuild(bg);
    auto* screens = engine::GameObject::CreateUI("Screens", canvas);
    screens->rectTransform()->Stretch();
    auto* manager = screens->AddComponent<ScreenManager>();
    // Must match the name of a file written to Screens above, as must the names passed to
    // ChangeScreenForced.
    manager->startingScreenName = "Menu";
    manager->transitionCurve = engine::AnimationCurve{{0, 0, 0, 0}, {1, 1, 0, 0}};
    engine::DrawList list;
    Frame(e, list);
    manager->CreatePopup("Popup");
    manager->CreatePopup("Popup");
    // 60 frames of 1/60 s are one second of engine time, spent before the measuring starts so that
    // the popups' opening is not part of it.
    for (int i = 0; i < 60; ++i) Frame(e, list);  // both open, the dimmer full
    // An error set before the loop keeps its body from running, so no figure is reported for a
    // scene with the wrong load.
    if (manager->popupsCount != 2) state.SkipWithError("the popups did not open");
    bool toPacks = true;
    int changes = 0;
    double slowest = 0;  // microseconds, the frame that builds the new screen
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // A change is asked for only when none is running. The first goes to Packs, since Menu is
      // the starting screen; after that the flag alternates screen, direction and theme together.
      if (!manager->transitioning) {
        manager->ChangeScreenForced(toPacks ? "Packs" : "Menu", toPacks ? -1 : 1);
        background->ChangeTheme(toPacks ? 1 : 0);
        toPacks = !toPacks;
        ++changes;
      }
      Frame(e, list);
      // The clock started before the change was asked for, so the maximum includes building the
      // new screen, a cost that the average over many sliding frames would hide.
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // Read inside the block, while the manager still exists. The triangle count is that of the
    // last frame drawn, not an average.
    state.counters["changes"] = changes;
    state.counters["slowestFrameUs"] = slowest;
    state.counters["triangles"] = list.TriangleCount();
    state.counters["popups"] = manager->popupsCount;
  }
  // Runs after the engine is gone, so that no living component can see its statics emptied.
  ScreenManager::ResetStaticsForTests();
  UIPopup::ResetStaticsForTests();
  UIEventHelper::ResetStaticsForTests();
  UIBackground::ResetStaticsForTests();
  Settings::ResetStaticsForTests();
  engine::ResourceStore::ReleaseAll();
  engine::ResourceStore::SetRoot(previousRoot);
  fs::remove_all(folder);
}
BENCHMARK(BM_ScreenChangeWithBackgroundAndTwoPopups)->Unit(benchmark::kMicrosecond);

}  // namespace
