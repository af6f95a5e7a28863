// The engine's own cost of drawing a typical screen: about 300 UI elements
// (panels, pictures and word labels in grids) laid out, meshed and turned
// into the frame's draw list, without rasterising it. One case leaves the
// screen alone (what a menu costs while nothing moves), one moves every
// element each frame, one changes every label's text. The last cases
// rasterise the same screen with the software renderer: the whole frame
// every time (as after a screen change), one element moving, and nothing
// changing (nothing is drawn).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDrawList.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;

// Handles into the screen that BuildScreen made, for the cases that change it between frames. The
// pointers own nothing and are good only while the Engine of that case lives, so each case builds
// its own.
struct Screen300 {
  // Sixteen entries a panel: the panel itself, then its fifteen labels, 160 in all. Panel p is at
  // index 16 * p, so index 16 is the second panel.
  std::vector<engine::RectTransform*> moving;
  std::vector<engine::Text*> labels;
};

// Needs a live Engine, since objects are created without naming one; each case constructs its
// Engine just before the call. The sprites are static: they are made at the first call and shared
// by every later case.
Screen300 BuildScreen() {
  static auto panelSprite = [] {
    auto s = engine::Sprite::Solid(32, 32, {240, 230, 210, 255}, "panel");
    s->border = {8, 8, 8, 8};
    return s;
  }();
  static auto picture = engine::Sprite::Solid(128, 128, {90, 160, 220, 255}, "picture");
  static const char* words[] = {"cat", "dog", "apple", "ねこ", "猫", "banana", "Hund", "pomme", "gato", "いぬ"};
  Screen300 s;
  GameObject* root = GameObject::CreateUI("Canvas");
  root->AddComponent<engine::Canvas>();
  for (int p = 0; p < 10; ++p) {
    GameObject* panel = GameObject::CreateUI("Panel" + std::to_string(p), root);
    auto* rt = panel->rectTransform();
    // Five columns 400 apart and two rows 560 apart, both centred on the canvas. Panel 7 lands at
    // x = 2 * 400 - 800 = 0, y = -280. With a size of 380 by 540 the panels keep a gap of 20 and
    // don't overlap.
    rt->SetAnchoredPosition({static_cast<float>(p % 5) * 400 - 800, p < 5 ? 280.0f : -280.0f});
    rt->SetSizeDelta({380, 540});
    auto* bg = panel->AddComponent<engine::Image>();
    bg->sprite = panelSprite;
    bg->type = engine::ImageType::Sliced;
    auto* grid = panel->AddComponent<engine::GridLayout>();
    // Three columns take 3 * 110 + 2 * 10 for spacing + 20 for padding = 370 of the panel's 380
    // units.
    grid->cellSize = {110, 100};
    grid->spacing = {10, 6};
    grid->constraint = engine::GridConstraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->padding = {10, 10, 10, 10};
    s.moving.push_back(rt);
    for (int c = 0; c < 15; ++c) {
      GameObject* cell = GameObject::CreateUI("Cell" + std::to_string(c), panel);
      auto* image = cell->AddComponent<engine::Image>();
      image->sprite = picture;
      image->preserveAspect = true;
      GameObject* label = GameObject::CreateUI("Label", cell);
      // The anchors span the full width and the lowest 40% of the cell, and the zero size delta
      // adds nothing to that: 110 by 40 units in a cell of 110 by 100.
      label->rectTransform()->SetAnchorMin({0, 0});
      label->rectTransform()->SetAnchorMax({1, 0.4f});
      label->rectTransform()->SetSizeDelta({0, 0});
      auto* text = label->AddComponent<engine::Text>();
      // Ten words in turn, counted across panels: cell 0 of panel 1 is number 15 and gets
      // words[5], "banana". Latin, kana and Chinese characters thus share the screen.
      text->text = words[(p * 15 + c) % 10];
      text->fontSize = 30;
      text->alignment = engine::TextAnchor::MiddleCenter;
      s.labels.push_back(text);
      // The label is listed rather than its cell, because the cell's place belongs to the grid.
      s.moving.push_back(label->rectTransform());
    }
  }
  return s;
}

// One frame of engine work: the frame itself (layout included) and the draw list.
void Frame(engine::Engine& e, engine::DrawList& list) {
  e.Step(1.0f / 60.0f);
  // The list is reused from frame to frame. Without the clear, each frame would add its geometry
  // to the last, and the triangle counter read after the loop would not describe a single frame.
  list.Clear();
  engine::BuildSceneDrawList(list, 1280, 720);
  // Keeps the compiler from dropping work whose result nobody reads.
  benchmark::DoNotOptimize(list.Vertices().data());
}

void BM_UiScreenUnchanged(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  BuildScreen();
  engine::DrawList list;
  // Three frames run before timing starts, so the first layout and meshing of a new screen stay
  // out of the result.
  for (int i = 0; i < 3; ++i) Frame(e, list);
  for (auto _ : state) Frame(e, list);
  state.counters["triangles"] = list.TriangleCount();
  state.counters["commands"] = static_cast<double>(list.Commands().size());
}
BENCHMARK(BM_UiScreenUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UiScreenEverythingMoves(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  Screen300 s = BuildScreen();
  engine::DrawList list;
  for (int i = 0; i < 3; ++i) Frame(e, list);
  float t = 0;
  for (auto _ : state) {
    t += 1;
    for (auto* rt : s.moving) {
      auto p = rt->anchoredPosition();
      // Odd frames step up by 0.5 and tilt by one degree, even frames undo both. Elements change
      // every frame yet never drift off the screen. A label moves within its cell and is also
      // carried by its panel.
      rt->SetAnchoredPosition({p.x, p.y + ((static_cast<int>(t) & 1) ? 0.5f : -0.5f)});
      rt->SetLocalEulerAngles({0, 0, (static_cast<int>(t) & 1) ? 1.0f : 0.0f});
    }
    Frame(e, list);
  }
}
BENCHMARK(BM_UiScreenEverythingMoves)->Unit(benchmark::kMicrosecond);

void BM_UiScreenNewTexts(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  Screen300 s = BuildScreen();
  engine::DrawList list;
  for (int i = 0; i < 3; ++i) Frame(e, list);
  static const char* words[] = {"sun", "moon", "star", "ほし", "月"};
  int n = 0;
  for (auto _ : state) {
    ++n;
    // The shift by n gives each label a different word from the frame before: label 0 shows "moon"
    // at n = 1 and "star" at n = 2. None of these words is in BuildScreen's list, so the first
    // timed frame is a change too.
    for (size_t i = 0; i < s.labels.size(); ++i) s.labels[i]->text = words[(i + static_cast<size_t>(n)) % 5];
    Frame(e, list);
  }
}
BENCHMARK(BM_UiScreenNewTexts)->Unit(benchmark::kMicrosecond);

void BM_UiScreenRasterisedBySoftware(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  BuildScreen();
  auto renderer = engine::Renderer::CreateOffscreen(1280, 720);
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  // The first draw of the new screen is done outside the loop.
  e.Step(1.0f / 60.0f);
  renderer->DrawFrame(false);
  for (auto _ : state) {
    e.Step(1.0f / 60.0f);
    // Nothing on the screen has changed, so without this call the renderer would find nothing to
    // draw and the loop would time the same thing as BM_UiScreenUnchangedBySoftware.
    renderer->Invalidate();
    renderer->DrawFrame(false);
  }
  state.counters["drawCalls"] = renderer->lastDrawCalls();
}
BENCHMARK(BM_UiScreenRasterisedBySoftware)->Unit(benchmark::kMillisecond);

void BM_UiScreenOneElementMovesBySoftware(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  Screen300 s = BuildScreen();
  auto renderer = engine::Renderer::CreateOffscreen(1280, 720);
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  e.Step(1.0f / 60.0f);
  renderer->DrawFrame(false);
  engine::RectTransform* cell = s.moving[1];  // one picture with its label
  int n = 0;
  for (auto _ : state) {
    ++n;
    // Three units right on odd frames and back on even ones, so there is always a change to redraw
    // and the element stays near its place.
    cell->SetAnchoredPosition({cell->anchoredPosition().x + ((n & 1) ? 3.0f : -3.0f), cell->anchoredPosition().y});
    e.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
  }
  // The count of the last frame only, not a sum over the run.
  state.counters["pixels"] = static_cast<double>(renderer->lastPixelsDrawn());
}
BENCHMARK(BM_UiScreenOneElementMovesBySoftware)->Unit(benchmark::kMicrosecond);

void BM_UiScreenUnchangedBySoftware(benchmark::State& state) {
  engine::Screen::SetSize(1280, 720);
  engine::Engine e;
  BuildScreen();
  auto renderer = engine::Renderer::CreateOffscreen(1280, 720);
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  e.Step(1.0f / 60.0f);
  renderer->DrawFrame(false);
  // The same loop as the full redraw but without Invalidate, which leaves the cost of finding out
  // that nothing changed.
  for (auto _ : state) {
    e.Step(1.0f / 60.0f);
    renderer->DrawFrame(false);
  }
  state.counters["unchanged"] = static_cast<double>(renderer->framesUnchanged());
}
BENCHMARK(BM_UiScreenUnchangedBySoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
