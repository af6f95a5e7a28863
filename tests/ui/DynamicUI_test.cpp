// The pressable element: tap versus drag, the anchor and its spring, press
// scale, dragging, shaking, and taps through the real event system.
#include "ui/DynamicUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace lw;

using engine::Engine;
using engine::GameObject;
using engine::PointerEvent;
using engine::Vector2;
using engine::Vector3;

namespace {

// The usual frame of these tests. The spring's pull does not depend on it, the turn towards the
// anchor does.
constexpr float kFrame = 1.0f / 60.0f;

// An element built as a template builds it: fields first, then Awake.
DynamicUI* Element(Engine& engine, GameObject* parent, const std::string& name,
                   const std::function<void(DynamicUI&)>& set = nullptr) {
  // Awake waits until EndBuild, so what the set function writes is already there when the element
  // decides whether to make an anchor. A spring strength set after this helper returns would come
  // too late for that.
  engine.BeginBuild();
  auto* go = GameObject::CreateUI(name, parent);
  go->rectTransform()->SetSizeDelta({200, 200});
  auto* ui = go->AddComponent<DynamicUI>();
  if (set) set(*ui);
  engine.EndBuild(go);
  return ui;
}

// A pointer event at a world point, as the event system would send it.
PointerEvent At(Vector2 world, Vector2 screenDelta = {}) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  // Only the position is computed from the world point. The travel in screenDelta is whatever the
  // caller passes, so the two must be chosen to match: the drag tests pair 200 world units with
  // 125 pixels.
  const Vector3 s = engine::Camera::MainView(w, h).WorldToScreen({world.x, world.y, 0}, w, h);
  PointerEvent e;
  e.screenPosition = {s.x, s.y};
  e.screenDelta = screenDelta;
  return e;
}

Vector2 Anchored(const DynamicUI* ui) { return ui->rectTransform()->anchoredPosition(); }

// One press and release: the travel in between, whether the pointer leaves first, and whether that
// counts as a tap.
struct TapCase {
  const char* name;
  std::vector<Vector2> moves;  // screen deltas of the drag events between press and release
  bool exitBeforeRelease;
  bool executes;
};

// GoogleTest finds this by the argument's type and prints the case's name in messages instead of
// the bytes of the struct.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class DynamicUITap : public ::testing::TestWithParam<TapCase> {};

// Calls the handlers directly, in the order enter, down, drags, perhaps exit, up. The release
// callback must run once in each case, tap or not, and the element must no longer count as held.
TEST_P(DynamicUITap, ExecutesOnlyOnAShortReleaseOverTheElement) {
  const TapCase& c = GetParam();
  int executed = 0, ups = 0;
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  DynamicUI* ui = Element(engine, parent, "card");
  ui->onExecute.Add([&] { ++executed; });
  ui->onPointerUp.Add([&] { ++ups; });
  PointerEvent e = At({0, 0});
  ui->OnPointerEnter(e);
  ui->OnPointerDown(e);
  // Every drag event reports the same world point and only its delta differs, so the outcome rests
  // on the summed travel and not on where the pointer ends.
  for (Vector2 d : c.moves) {
    PointerEvent m = At({0, 0}, d);
    ui->OnDrag(m);
  }
  if (c.exitBeforeRelease) ui->OnPointerExit(e);
  ui->OnPointerUp(e);
  EXPECT_EQ(executed, c.executes ? 1 : 0);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(ui->holding, 0);
}

// The limit is 30 pixels, itself excluded. Lengths of the single moves are added: 20 + 9 = 29 is a
// tap, while 20 out and 20 back make 40 and are none, although the pointer ends where it began. A
// diagonal of 21 and 21 counts by its length, about 29.7, not by the sum 42.
INSTANTIATE_TEST_SUITE_P(Travel, DynamicUITap,
                         ::testing::Values(TapCase{"Still", {}, false, true},
                                           TapCase{"TwentyNinePixels", {{29, 0}}, false, true},
                                           TapCase{"ThirtyPixels", {{30, 0}}, false, false},
                                           TapCase{"TwentyNineInTwoMoves", {{20, 0}, {0, 9}}, false, true},
                                           TapCase{"OutAndBackIsTravel", {{20, 0}, {-20, 0}}, false, false},
                                           TapCase{"DiagonalUnderThirty", {{21, 21}}, false, true},
                                           TapCase{"ReleasedAfterLeaving", {}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicUI, WithoutSpringThereIsNoAnchorAndNoSpringButPressStillScales) {
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  // The accelerometer is switched on, yet without a spring strength no anchor is made for it.
  DynamicUI* ui = Element(engine, parent, "card", [](DynamicUI& d) { d.useAccelerometer = true; });
  EXPECT_EQ(parent->childCount(), 1) << "no anchor object";
  EXPECT_FALSE(ui->springObject);
  // With no anchor the spring's rectangle is the element's own, so code that reads it still finds
  // a valid one.
  EXPECT_EQ(ui->springRect, ui->myRect);

  // Both calls must do nothing here: they may neither create an anchor nor move the element
  // itself.
  ui->ResetAnchor();
  ui->SetAnchorPosition({500, 0, 0});
  EXPECT_EQ(parent->childCount(), 1);
  EXPECT_EQ(Anchored(ui), Vector2::zero());

  ui->rectTransform()->SetAnchoredPosition({100, 0});
  for (int i = 0; i < 10; ++i) engine.Step(kFrame);
  EXPECT_EQ(Anchored(ui), (Vector2{100, 0})) << "never springs";

  PointerEvent e = At({100, 0});
  ui->OnPointerEnter(e);
  ui->OnPointerDown(e);
  engine.Step(kFrame);
  // One frame covers half the gap to the default press scale: 1 + (1.25 - 1) / 2 = 1.125. Depth
  // stays at 1.
  EXPECT_EQ(ui->rectTransform()->localScale(), (Vector3{1.125f, 1.125f, 1}));
}

// One frame of the spring, with the distance before and after it.
struct SpringCase {
  float strength;
  float offset;     // distance from the anchor before the frame
  float frameTime;  // the frame's length: the pull uses the physics step, not this
  float remaining;  // distance after one frame
};

TEST(DynamicUI, TheSpringPullsBackAtItsRate) {
  // The pull is strength x 0.02 x distance x 15, with the distance counted up to 150. At strength
  // 2 that is 0.6 of the distance, so 100 leaves 40, while 300 loses only 90. At strength 5 it
  // would be 150 for a distance of 100, and the element stops on the anchor instead of swinging
  // past.
  const SpringCase cases[] = {
      {2, 100, kFrame, 40},         // 2 x 0.02 x 100 x 15 = 60
      {2, 100, 1.0f / 30, 40},      // a longer frame pulls no further
      {1, 100, kFrame, 70},         // 30
      {2, 300, kFrame, 210},        // the pull reaches at most 150 x 0.6 = 90
      {0.5f, 10, kFrame, 8.5f},     // 1.5
      {5, 100, kFrame, 0},          // a pull past the anchor stops on it
      {2, 0.005f, kFrame, 0.005f},  // within 0.01 it rests
  };
  for (const SpringCase& c : cases) {
    Engine engine;
    auto* parent = GameObject::CreateUI("parent");
    DynamicUI* ui = Element(engine, parent, "card", [&](DynamicUI& d) { d.springStrength = c.strength; });
    ui->rectTransform()->SetAnchoredPosition({c.offset, 0});
    engine.Step(c.frameTime);
    EXPECT_NEAR(Anchored(ui).x, c.remaining, 1e-3) << "strength " << c.strength << " offset " << c.offset;
  }
}

TEST(DynamicUI, TheAnchorIsAnEmptyRectangleBesideTheElementAndGoesWithIt) {
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  engine.BeginBuild();
  auto* go = GameObject::CreateUI("card", parent);
  // Layout and angle are set before EndBuild because the anchor takes them over when the element
  // wakes. Each value is different, so a mixed-up or forgotten one shows.
  go->rectTransform()->SetAnchorMin({0.2f, 0.3f});
  go->rectTransform()->SetAnchorMax({0.4f, 0.5f});
  go->rectTransform()->SetAnchoredPosition({12, 34});
  go->transform()->SetLocalEulerAngles({0, 0, 20});
  auto* ui = go->AddComponent<DynamicUI>();
  ui->springStrength = 2;
  engine.EndBuild(go);

  GameObject* anchor = parent->Find("card (anchor)");
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(ui->springObject.Get(), anchor);
  EXPECT_EQ(anchor->Components().size(), 0u) << "the anchor shows nothing";
  EXPECT_EQ(anchor->rectTransform()->anchorMin(), (Vector2{0.2f, 0.3f}));
  EXPECT_EQ(anchor->rectTransform()->anchorMax(), (Vector2{0.4f, 0.5f}));
  EXPECT_EQ(anchor->rectTransform()->anchoredPosition(), (Vector2{12, 34}));
  EXPECT_NEAR(anchor->transform()->eulerAngles().z, 20, 1e-3);

  // Only the element is destroyed here. The anchor is its sibling, not its child, so it does not
  // go by itself and the element has to take it along.
  engine::Destroy(go);
  engine.Step(kFrame);
  EXPECT_EQ(parent->childCount(), 0) << "the anchor lives and dies with the element";
}

TEST(DynamicUI, PressScaleHalvesTheGapEachFrame) {
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  // The two axes have different targets, one growing and one shrinking, to show that each is
  // scaled on its own: x goes 1, 1.5, 1.75, 1.875 towards 2, and y goes 1, 0.75, 0.625, 0.5625
  // towards 0.5.
  DynamicUI* ui = Element(engine, parent, "card", [](DynamicUI& d) { d.clickScaleMod = {2, 0.5f}; });
  PointerEvent e = At({0, 0});
  ui->OnPointerEnter(e);
  ui->OnPointerDown(e);
  std::vector<Vector3> scales;
  for (int i = 0; i < 3; ++i) {
    engine.Step(kFrame);
    scales.push_back(ui->rectTransform()->localScale());
  }
  // Exact comparison is possible because halving gives values that a float holds without rounding.
  EXPECT_EQ(scales, (std::vector<Vector3>{{1.5f, 0.75f, 1}, {1.75f, 0.625f, 1}, {1.875f, 0.5625f, 1}}));
  ui->OnPointerUp(e);  // still over it, no longer pressed: back towards 1
  engine.Step(kFrame);
  // The same halving leads back: x from 1.875 is halfway to 1 at 1.4375.
  EXPECT_EQ(ui->rectTransform()->localScale(), (Vector3{1.4375f, 0.78125f, 1}));

  ui->OnPointerDown(e);
  ui->OnPointerExit(e);  // pressed but no longer over it: shrinks too
  engine.Step(kFrame);
  EXPECT_EQ(ui->rectTransform()->localScale(), (Vector3{1.21875f, 0.890625f, 1}));

  // The element is pressed and the pointer is over it again, which would make it grow. With
  // respondClick off the scale is left alone, neither growing nor returning to 1.
  ui->respondClick = false;
  ui->OnPointerEnter(e);
  engine.Step(kFrame);
  EXPECT_EQ(ui->rectTransform()->localScale(), (Vector3{1.21875f, 0.890625f, 1}));
}

TEST(DynamicUI, DraggedItFollowsThePointerAndSpringsBackWhenLetGo) {
  int drags = 0;
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  DynamicUI* ui = Element(engine, parent, "card", [](DynamicUI& d) {
    d.springStrength = 2;
    d.allowDrag = true;
  });
  ui->onDrag.Add([&] { ++drags; });
  ASSERT_EQ(ui->gameObject()->GetSiblingIndex(), 0);
  // Pressed off its centre on purpose: the offset of the grip is kept during the drag, so the
  // element does not jump to put its centre under the pointer.
  PointerEvent press = At({10, 5});
  ui->OnPointerEnter(press);
  ui->OnPointerDown(press);
  EXPECT_EQ(ui->initialClickOffset, (Vector2{10, 5}));
  // The anchor was created after the element and lay above it in the sibling order, so the press
  // moves the element to the end.
  EXPECT_EQ(ui->gameObject()->GetSiblingIndex(), 1) << "brought in front of its anchor";

  PointerEvent move = At({210, 105}, {125, 62.5f});
  ui->OnDrag(move);
  // Pointer 210, 105 less the grip of 10, 5 gives 200, 100.
  EXPECT_NEAR(ui->transform()->position().x, 200, 1e-3);
  EXPECT_NEAR(ui->transform()->position().y, 100, 1e-3);
  EXPECT_EQ(drags, 1);
  engine.Step(kFrame);
  EXPECT_NEAR(Anchored(ui).x, 200, 1e-3) << "held: no spring";

  ui->OnPointerUp(move);
  ui->OnPointerExit(move);
  engine.Step(kFrame);
  const float d = Anchored(ui).Magnitude();
  // The distance is about 223.6, more than 150, so the first free frame takes the full 90 off and
  // leaves about 133.6, along the straight line to the anchor.
  EXPECT_NEAR(d, std::sqrt(200.0f * 200 + 100 * 100) - 90, 1e-2);
  // From there each frame leaves 0.4 of the distance, 53.4, then 21.4 and so on, until it is
  // within 0.01 and rests.
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  EXPECT_LT(Anchored(ui).Magnitude(), 0.01f);
}

TEST(DynamicUI, ADraggedAnchorStaysWithTheElementAndNoDragMeansNoMove) {
  int drags = 0;
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  // One element that takes its anchor along and one with neither spring nor drag get the same
  // press and move.
  DynamicUI* carried = Element(engine, parent, "carried", [](DynamicUI& d) {
    d.springStrength = 2;
    d.allowDrag = true;
    d.dragAnchor = true;
  });
  DynamicUI* fixed = Element(engine, parent, "fixed");
  fixed->onDrag.Add([&] { ++drags; });

  PointerEvent press = At({0, 0});
  carried->OnPointerDown(press);
  PointerEvent move = At({300, 0}, {187.5f, 0});
  carried->OnDrag(move);
  carried->OnPointerUp(move);
  for (int i = 0; i < 10; ++i) engine.Step(kFrame);
  EXPECT_NEAR(Anchored(carried).x, 300, 1e-3) << "its anchor came along: nothing to spring back to";

  fixed->OnPointerDown(press);
  fixed->OnDrag(move);
  EXPECT_EQ(Anchored(fixed), Vector2::zero());
  EXPECT_EQ(drags, 0) << "without allowDrag the drag list does not run";
  // The travel is added up before allowDrag matters, so a long stroke over a fixed element does
  // not end as a tap.
  EXPECT_EQ(fixed->dragAmount, 187.5f) << "but the travel still counts against a tap";
}

TEST(DynamicUI, ResetAnchorAndSetAnchorPositionMoveWhereItSpringsTo) {
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  auto* other = GameObject::CreateUI("other");
  other->transform()->SetLocalPosition({1000, 0, 0});
  DynamicUI* ui = Element(engine, parent, "pin", [](DynamicUI& d) { d.springStrength = 5; });
  // The element changes its parent after its anchor was made. ResetAnchor must then bring the
  // anchor to the new parent and to the element's present place, 40, 0.
  ui->gameObject()->SetParent(other);
  ui->rectTransform()->SetAnchoredPosition({40, 0});
  ui->ResetAnchor();
  GameObject* anchor = ui->springObject.Get();
  EXPECT_EQ(anchor->parent(), other);
  EXPECT_EQ(anchor->rectTransform()->anchoredPosition(), (Vector2{40, 0}));

  ui->SetAnchorPosition({1100, 50, 0});
  // SetAnchorPosition takes a world position: 1100, 50 below a parent at 1000, 0 is 100, 50 in
  // local terms.
  EXPECT_EQ(anchor->rectTransform()->anchoredPosition(), (Vector2{100, 50}));
  for (int i = 0; i < 30; ++i) engine.Step(kFrame);
  EXPECT_NEAR(ui->transform()->position().x, 1100, 0.01f);
  EXPECT_NEAR(ui->transform()->position().y, 50, 0.01f);
}

TEST(DynamicUI, RotationFollowsTheAnchorAtTheSpringRate) {
  // Without a shake the element's own angle counts for nothing: each frame it
  // starts from 0 and moves a part of the way to the anchor's angle.
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  engine.BeginBuild();
  auto* go = GameObject::CreateUI("card", parent);
  go->transform()->SetLocalEulerAngles({0, 0, 30});
  go->AddComponent<DynamicUI>()->springStrength = 2;
  engine.EndBuild(go);
  // Unlike the pull on the position, the turn uses the frame's length: 1/32 x 4 x 2 = 0.25, so 7.5
  // of the 30 degrees.
  engine.Step(1.0f / 32);
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 30 * 0.25f, 1e-3);  // lerp(0, 30, dt x 4 x 2)
}

TEST(DynamicUI, ShakingKicksASprungElement) {
  Engine engine;
  engine::EventSystem events(engine);  // brings the accelerometer's readings into the frame
  // A fixed seed lets the test draw the same numbers again below and work out the kick.
  engine::Random::InitState(3);
  auto* parent = GameObject::CreateUI("parent");
  DynamicUI* shaken = Element(engine, parent, "shaken", [](DynamicUI& d) {
    d.springStrength = 2;
    d.useAccelerometer = true;
  });
  // Updated in the same frames as the shaken one, but it must draw no random numbers, or the
  // sequence replayed below would no longer match.
  DynamicUI* still = Element(engine, parent, "still", [](DynamicUI& d) { d.useAccelerometer = true; });

  engine::Input::InjectAcceleration({0.15f, 0.1f, -1});  // |change| 0.18: below the threshold
  engine.Step(kFrame);
  EXPECT_EQ(Anchored(shaken), Vector2::zero());
  // Even a change too small to shake is stored, so the next one is measured from here: 0.65 - 0.15
  // = 0.5.
  EXPECT_EQ(shaken->lastAccelerometerValue, (Vector2{0.15f, 0.1f}));

  engine::Input::InjectAcceleration({0.65f, 0.1f, -1});  // change 0.5 along x
  engine.Step(kFrame);
  // The same draws as the element's: a kick and a turn each frame.
  engine::Random::InitState(3);
  // Discards the pair drawn in the first frame. The draws are made even when the change is below
  // the threshold.
  engine::Random::value();
  engine::Random::Range(-1.0f, 1.0f);
  const float r = engine::Random::value();
  // The kick is change x 10 x (2r) to the fourth power: r = 0.5 would give 5, of which the spring
  // takes 0.6 in the same frame and leaves 2.
  const float kick = 0.5f * 10 * std::pow(2 * r, 4.0f);
  // A kick within 0.01 would leave the spring at rest, and the formula of the next check would not
  // hold.
  ASSERT_GT(kick, 0.01f);
  EXPECT_NEAR(Anchored(shaken).x, kick - 0.6f * std::min(kick, 150.0f), 1e-4) << "kicked, then pulled back";
  EXPECT_NEAR(Anchored(shaken).y, 0, 1e-4);
  EXPECT_EQ(Anchored(still), Vector2::zero()) << "no spring, no shaking";
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  EXPECT_LT(Anchored(shaken).Magnitude(), 0.01f) << "and it settles back";
  // The input state is reached through static calls and not through this engine, so it is cleared
  // for the tests that follow.
  engine::Input::Reset();
}

TEST(DynamicUI, ACopyGetsItsOwnAnchor) {
  Engine engine;
  auto* parent = GameObject::CreateUI("parent");
  DynamicUI* ui = Element(engine, parent, "letter", [](DynamicUI& d) { d.springStrength = 2; });
  GameObject* copy = engine.Instantiate(ui->gameObject(), parent);
  auto* copied = copy->GetComponent<DynamicUI>();
  // The copy must not keep pointing at the original's anchor, or destroying the copy would take
  // that one away.
  ASSERT_TRUE(copied->springObject);
  EXPECT_NE(copied->springObject.Get(), ui->springObject.Get());
  // Two elements with an anchor each. Destroying the copy removes one pair.
  EXPECT_EQ(parent->childCount(), 4);
  engine::Destroy(copy);
  engine.Step(kFrame);
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_TRUE(ui->springObject);
}

TEST(DynamicUI, TapsAndDragsThroughTheEventSystem) {
  int executed = 0;
  Engine engine;
  engine::EventSystem events(engine);
  auto* canvas = GameObject::CreateUI("Canvas");
  canvas->AddComponent<engine::Canvas>();
  DynamicUI* ui = Element(engine, canvas, "card", [](DynamicUI& d) {
    d.springStrength = 2;
    d.allowDrag = true;
  });
  ui->gameObject()->AddComponent<engine::Image>();
  ui->onExecute.Add([&] { ++executed; });
  engine.Step(kFrame);
  const Vector2 centre = engine::Input::canvasSize() * 0.5f;  // the card sits in the middle

  // Press and release are injected in separate frames, so that each is handled by a step of its
  // own.
  engine::Input::InjectTouchDown(0, centre);
  engine.Step(kFrame);
  engine::Input::InjectTouchUp(0, centre);
  engine.Step(kFrame);
  EXPECT_EQ(executed, 1) << "a finger's tap: released before it leaves";

  engine::Input::InjectMouseMove(centre);
  engine::Input::InjectMouseDown(centre);
  engine.Step(kFrame);
  engine::Input::InjectMouseUp(centre);
  engine.Step(kFrame);
  EXPECT_EQ(executed, 2);

  engine::Input::InjectMouseDown(centre);
  engine.Step(kFrame);
  // A move of 200 is far beyond the tap limit, so the release below must not raise the count.
  engine::Input::InjectMouseMove(centre + Vector2{200, 0});
  engine.Step(kFrame);
  EXPECT_NEAR(ui->transform()->position().x, 200, 0.5f) << "it follows the pointer";
  engine::Input::InjectMouseUp(centre + Vector2{200, 0});
  engine.Step(kFrame);
  EXPECT_EQ(executed, 2) << "a drag is no tap";
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  EXPECT_LT(Anchored(ui).Magnitude(), 0.01f) << "let go, it springs back";
  engine::Input::Reset();
}

}  // namespace
