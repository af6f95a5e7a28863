#pragma once
// What UI tests share: a fresh engine with a root canvas on a screen of
// known size, and a short way to make a rect.
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"

namespace testsupport {

struct RectPlacement {
  engine::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  engine::Vector2 position{0, 0}, size{100, 100};
};

inline engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, const RectPlacement& s) {
  engine::GameObject* o = engine::GameObject::CreateUI(name, parent);
  engine::RectTransform* rt = o->rectTransform();
  rt->SetAnchorMin(s.anchorMin);
  rt->SetAnchorMax(s.anchorMax);
  rt->SetPivot(s.pivot);
  rt->SetAnchoredPosition(s.position);
  rt->SetSizeDelta(s.size);
  return o;
}

// A rect filling its parent.
inline engine::GameObject* MakeFill(const std::string& name, engine::GameObject* parent) {
  return MakeRect(name, parent, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
}

// Each test gets its own engine and a canvas on a 1024 x 576 screen: the
// canvas is 2048 x 1152 units, half a pixel per unit.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedW = engine::Screen::width();
    savedH = engine::Screen::height();
    engine::Screen::SetSize(1024, 576);
    canvasObject = engine::GameObject::CreateUI("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
  }
  void TearDown() override { engine::Screen::SetSize(savedW, savedH); }

  // Runs the Layout phase and the rest of a frame.
  void Frame() { engine.Step(1.0f / 60.0f); }

  engine::Engine engine;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  int savedW = 0, savedH = 0;
};

}  // namespace testsupport
