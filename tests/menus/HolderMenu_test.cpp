// The main menu's strip on a fixed step, driven by an injected finger through
// the event system: it follows the finger across its buttons, settles
// exactly at its ends or springs back to them, never scrolls when it is no
// wider than its parent, and a short drag on a button is one tap.
#include "menus/HolderMenu.h"

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/ui/Image.h"
#include "menus/MenuServicesDump.h"
#include "ui/DynamicUI.h"

using namespace lw;

namespace {

using engine::GameObject;
using engine::Vector2;

constexpr float kCanvasWidth = 2048;

class HolderMenuTest : public testsupport::MenuTest {
 protected:
  // A strip `width` wide, left-aligned in a mask as wide as the canvas,
  // 500 high around the middle, with a button at `buttonX` on it.
  void MakeStrip(float width, float buttonX = 700) {
    StartScene();
    GameObject* mask = GameObject::CreateUI("Mask", canvasObject);
    mask->rectTransform()->SetAnchorMin({0, 0.5f});
    mask->rectTransform()->SetAnchorMax({1, 0.5f});
    mask->rectTransform()->SetSizeDelta({0, 500});
    GameObject* object = GameObject::CreateUI("Strip", mask);
    auto* rect = object->rectTransform();
    rect->SetAnchorMin({0, 0.5f});
    rect->SetAnchorMax({0, 0.5f});
    rect->SetPivot({0, 0.5f});
    rect->SetSizeDelta({width, 500});
    object->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    strip = object->AddComponent<HolderMenu>();
    GameObject* b = GameObject::CreateUI("Button", object);
    b->rectTransform()->SetAnchorMin({0, 0.5f});
    b->rectTransform()->SetAnchorMax({0, 0.5f});
    b->rectTransform()->SetAnchoredPosition({buttonX, 0});
    b->rectTransform()->SetSizeDelta({400, 400});
    b->AddComponent<engine::Image>();
    button = b->AddComponent<DynamicUI>();
    button->onExecute.Add([this] { ++taps; });
    Step(2);
  }
  // Canvas y of the strip's middle.
  static float Middle() { return engine::Input::canvasSize().y / 2; }
  static float WindowPerCanvas() { return static_cast<float>(engine::Input::screenWidth()) / kCanvasWidth; }
  // A finger from canvas x `from` to `to` at the strip's height, in `frames`
  // moves, then lifted.
  void Swipe(float from, float to, int frames) {
    engine::Input::InjectTouchDown(0, {from, Middle()});
    Step();
    for (int i = 1; i <= frames; ++i) {
      engine::Input::InjectTouchMove(
          0, {from + (to - from) * static_cast<float>(i) / static_cast<float>(frames), Middle()});
      Step();
    }
    engine::Input::InjectTouchUp(0, {to, Middle()});
    Step();
  }

  HolderMenu* strip = nullptr;
  DynamicUI* button = nullptr;
  int taps = 0;
};

TEST_F(HolderMenuTest, TheStripFollowsTheFingerAcrossItsButtons) {
  MakeStrip(3000);
  EXPECT_EQ(strip->_xMax, -(3000 - kCanvasWidth));
  EXPECT_EQ(strip->offset(), 0);
  engine::Input::InjectTouchDown(0, {700, Middle()});  // on the button
  Step();
  engine::Input::InjectTouchMove(0, {650, Middle()});  // past the drag threshold: the drag begins here
  Step();
  const float first = strip->_xPosStart;
  for (float x : {600.0f, 500.0f, 400.0f}) {
    engine::Input::InjectTouchMove(0, {x, Middle()});
    Step();
  }
  const float travel = 400 * WindowPerCanvas() - first;
  EXPECT_NEAR(strip->offset(), 767.0f * 3 / static_cast<float>(engine::Input::screenWidth()) * travel, 0.01f);
  EXPECT_TRUE(strip->isDraggin);
  EXPECT_NEAR(MenuServicesDump()["offset"].get<float>(), strip->offset(), 0.01f);
  engine::Input::InjectTouchUp(0, {400, Middle()});
  Step();
  EXPECT_FALSE(strip->isDraggin);
  EXPECT_EQ(taps, 0) << "a long drag is no tap";
}

TEST_F(HolderMenuTest, ASettleStopsExactlyAtTheEndsOrSpringsBackToThem) {
  MakeStrip(3000);
  const float xMax = strip->_xMax;
  struct Case {
    const char* name;
    float from, to;
    int frames;
    float expected;  // NAN: somewhere between the ends, past where the finger left it
  };
  const Case cases[] = {
      {"a hard fling to the left stops at the far end", 1500, 900, 4, xMax},
      {"a hard fling to the right stops at the start", 300, 1500, 4, 0},
      {"a strip pulled past the start springs back", 200, 400, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Swipe(c.from, c.to, c.frames);
    Seconds(0.55f);
    EXPECT_EQ(strip->offset(), c.expected);
    EXPECT_GE(strip->offset(), xMax);
    EXPECT_LE(strip->offset(), 0);
  }
}

TEST_F(HolderMenuTest, TheSettleTargetGoesSevenTimesTheLastMovementOnWithinTheEnds) {
  MakeStrip(3000);
  struct Case {
    float x, speed, expected;
  };
  const float xMax = strip->_xMax;
  const Case cases[] = {{-300, -10, -370}, {-300, 10, -230}, {-300, -1000, xMax},
                        {-300, 1000, 0},   {40, -50, 0},     {xMax - 40, 50, xMax}};
  for (const Case& c : cases) EXPECT_EQ(strip->SettleTarget(c.x, c.speed), c.expected) << c.x << " " << c.speed;
}

TEST_F(HolderMenuTest, AStripNoWiderThanItsParentDoesNotScroll) {
  MakeStrip(1500, 400);
  EXPECT_EQ(strip->_xMax, 0) << "not the inverted -(1500 - 2048)";
  Swipe(1000, 1400, 8);
  Seconds(0.55f);
  EXPECT_EQ(strip->offset(), 0);
  Swipe(1400, 900, 8);
  Seconds(0.55f);
  EXPECT_EQ(strip->offset(), 0);
}

TEST_F(HolderMenuTest, AShortDragOnAButtonIsOneTap) {
  MakeStrip(3000);
  struct Case {
    float windowPixels;
    int taps;
  };
  // Under 30 px the button takes it as its tap, under 50 px the strip does;
  // either way it runs once. Farther it is a drag.
  const Case cases[] = {{5, 1}, {20, 1}, {40, 1}, {80, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowPixels);
    taps = 0;
    const float x = 700 + strip->offset();
    Swipe(x, x + c.windowPixels / WindowPerCanvas(), 2);
    EXPECT_EQ(taps, c.taps);
    Seconds(0.6f);
  }
}

TEST_F(HolderMenuTest, ANewDragStopsTheSettleWhereItIs) {
  MakeStrip(3000);
  Swipe(1500, 1300, 4);
  Seconds(0.1f);
  const float settling = strip->offset();
  engine::Input::InjectTouchDown(0, {1200, Middle()});
  Step();
  for (float x : {1180.0f, 1160.0f, 1140.0f}) {
    engine::Input::InjectTouchMove(0, {x, Middle()});
    Step();
  }
  const float held = strip->offset();
  Step(20);
  EXPECT_EQ(strip->offset(), held) << "no tween pulls the strip from under the finger";
  EXPECT_NE(held, settling);
  engine::Input::InjectTouchUp(0, {1140, Middle()});
  Step();
}

}  // namespace
