// Pointer routing: what is hit, who receives which event, in which order.
#include "engine/input/EventSystem.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/PointerTestSupport.h"
#include "engine/log/Log.h"

namespace {

using engine::Engine;
using engine::EventSystem;
using engine::GameObject;
using engine::Input;
using engine::Vector2;
using testsupport::Box;
using testsupport::HitRect;
using testsupport::Journal;
using testsupport::PointerLog;

// Feeds made-up touches and mouse moves into Input, steps the engine so that EventSystem turns
// them into pointer events, and compares the joined journal with the exact expected order.
// PointerLog components write to that journal under a tag and also keep the event data, so a test
// can check positions and deltas afterwards. Injected input has no effect until a frame is
// stepped, so whatever is injected between two steps is handled together. HitRect makes an object
// hittable and a log component makes it a receiver; many scenes put the two on different objects
// to show bubbling.
constexpr float kFrame = 1.0f / 60.0f;

// A canvas with a background that reacts, and above it a panel whose button
// (a hit area without handlers of its own) sits over part of the background.
struct Screen {
  // Members are built in this order and destroyed in reverse: events needs the engine, the boxes
  // need their parents, and the journal outlives the engine because the log components hold a
  // pointer to it.
  Journal journal;
  Engine engine;
  EventSystem events{engine};
  GameObject* canvas = testsupport::CanvasRoot();
  GameObject* back = Box("Back", canvas, 0, 0, 1000, 1000);
  // The panel gets a log but no HitRect, so it receives events only through its button, which
  // covers 500..700 on both axes. A point such as (800, 800) lies inside the panel yet hits only
  // the back.
  GameObject* panel = Box("Panel", canvas, 500, 500, 400, 400);
  GameObject* button = Box("Button", panel, 0, 0, 200, 200);
  PointerLog* backLog;
  PointerLog* panelLog;
  Screen() {
    back->AddComponent<HitRect>();
    backLog = back->AddComponent<PointerLog>(&journal, "back");
    panelLog = panel->AddComponent<PointerLog>(&journal, "panel");
    button->AddComponent<HitRect>();
  }
  void Frame() { engine.Step(kFrame); }
  // Steps one frame for the press and one for the release, so by the time it returns the whole
  // sequence up to Exit is in the journal.
  void Tap(Vector2 p) {
    Input::InjectTouchDown(0, p);
    Frame();
    Input::InjectTouchUp(0, p);
    Frame();
  }
};

TEST(EventSystem, TopmostTargetTakesTheTapAndEventsBubbleToTheFirstHandler) {
  Screen s;
  s.Tap({550, 550});  // over both the back and the button: the button is on top
  EXPECT_EQ(s.journal.Joined(), "panel.Enter panel.Down panel.Up panel.Click panel.Exit");
  EXPECT_EQ(s.events.selectedGameObject(), s.panel) << "the pressed object becomes the selected one";
  ASSERT_FALSE(s.panelLog->events.empty());
  // Index 1 is the Down, since Enter was logged first. The panel handled it, but pointerEnter
  // still names the child that was hit.
  EXPECT_EQ(s.panelLog->events[1].pointerEnter.Get(), s.button) << "the event names the object actually hit";
  EXPECT_EQ(s.panelLog->events[1].pointerId, 0);
  EXPECT_NEAR(s.panelLog->events[1].position.x, 550, 0.01);
  // Event positions are in canvas units and screen positions in pixels. This canvas shows 0.625
  // pixels per unit, so 550 becomes 343.75.
  EXPECT_NEAR(s.panelLog->events[1].screenPosition.x, 550 * 0.625, 0.01);

  s.journal.Clear();
  s.Tap({100, 100});  // only the back
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");
  s.journal.Clear();
  s.Tap({1500, 1100});  // nothing
  EXPECT_EQ(s.journal.Joined(), "");
  EXPECT_EQ(s.events.selectedGameObject(), nullptr) << "a press on nothing clears the selection";
}

TEST(EventSystem, InactiveObjectsAndDisabledTargetsTakeNoPointer) {
  Screen s;
  // With the button gone nothing in the panel can be hit, so the tap falls through to the back
  // instead of stopping at the panel.
  s.button->SetActive(false);
  s.Tap({550, 550});
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");

  s.journal.Clear();
  s.button->SetActive(true);
  s.button->GetComponent<HitRect>()->SetEnabled(false);
  s.Tap({550, 550});
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");

  s.journal.Clear();
  s.button->GetComponent<HitRect>()->SetEnabled(true);
  // Unlike the two cases before, the button still takes the hit. Events climb its parents and
  // never fall to the back, a sibling lying underneath.
  s.panelLog->SetEnabled(false);  // hit, but its handler is off: nothing above handles it
  s.Tap({550, 550});
  EXPECT_EQ(s.journal.Joined(), "");
}

TEST(EventSystem, RotatedTargetsAreHitInsideTheirOwnRectangle) {
  Screen s;
  // A 400 x 40 bar turned by 90 degrees about its centre at (1500, 600).
  GameObject* bar = Box("Bar", s.canvas, 1500, 600, 400, 40);
  bar->rectTransform()->SetPivot({0.5f, 0.5f});
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  bar->AddComponent<HitRect>();
  // Turned, the bar covers x 1480..1520 and y 400..800. Unturned it would cover x 1300..1700 and y
  // 580..620, so a test against the unrotated rectangle would get both of these points wrong.
  EXPECT_EQ(s.events.RaycastTop({1500, 780}), bar);
  EXPECT_EQ(s.events.RaycastTop({1680, 600}), nullptr);
  auto all = s.events.RaycastAll({550, 550});
  // Hits are listed topmost first. The panel is missing although the point lies inside it, because
  // it has no hit area.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], s.button);
  EXPECT_EQ(all[1], s.back);
}

TEST(EventSystem, DragBeginsPastTheThresholdAndItsDeltasAddUpToTheTravel) {
  Screen s;
  GameObject* card = Box("Card", s.canvas, 1200, 200, 300, 300);
  card->AddComponent<HitRect>();
  auto* log = card->AddComponent<PointerLog>(&s.journal, "card");

  Input::InjectTouchDown(0, {1300, 300});
  s.Frame();
  Input::InjectTouchMove(0, {1308, 300});  // 5 pixels: not yet a drag
  s.Frame();
  EXPECT_EQ(s.journal.Joined(), "card.Enter card.Down");
  // Now 40 units across and 10 down from the press, about 26 pixels, which is past the threshold.
  Input::InjectTouchMove(0, {1340, 310});
  s.Frame();
  Input::InjectTouchMove(0, {1400, 250});
  s.Frame();
  // The release point is 10 units further on than the last move, so the release frame first sends
  // a third Drag and only then Up.
  Input::InjectTouchUp(0, {1410, 250});
  s.Frame();
  EXPECT_EQ(
      s.journal.Joined(),
      "card.Enter card.Down card.BeginDrag card.Drag card.Drag card.Drag card.Up card.Click card.EndDrag card.Exit")
      << "a drag released over what it pressed still counts as its click";

  Vector2 travel{0, 0}, pixels{0, 0};
  int drags = 0;
  for (size_t i = 0; i < log->events.size(); ++i)
    if (log->kinds[i] == "Drag") {
      travel = travel + log->events[i].delta;
      pixels = pixels + log->events[i].screenDelta;
      ++drags;
    }
  EXPECT_EQ(drags, 3);
  // The three deltas are (40, 10), (60, -60) and (10, 0), which add up to (110, -50), the way from
  // press to release.
  EXPECT_NEAR(travel.x, 110, 0.05);
  EXPECT_NEAR(travel.y, -50, 0.05);
  EXPECT_NEAR(pixels.x, 110 * 0.625, 0.05);
  // Kinds and events run in parallel: Enter, Down, BeginDrag, then this Drag. Its delta of 40
  // includes the 8 units moved before the threshold was passed, so a dragged object doesn't lag
  // behind the finger.
  const auto& first = log->events[3];  // the first Drag: everything since the press
  EXPECT_NEAR(first.delta.x, 40, 0.05);
  EXPECT_NEAR(first.pressPosition.x, 1300, 0.05);
  EXPECT_TRUE(first.dragging);
  EXPECT_EQ(first.pointerDrag.Get(), card);
}

TEST(EventSystem, DragTakenByAParentLetsThePressGoWithoutAClick) {
  // A button inside a scrolling strip: dragging scrolls the strip, and the
  // button gets its release at once and no click.
  Journal journal;
  Engine engine;
  EventSystem events(engine);
  GameObject* strip = Box("Strip", testsupport::CanvasRoot(), 0, 0, 2000, 400);
  strip->AddComponent<HitRect>();
  auto* stripLog = strip->AddComponent<PointerLog>(&journal, "strip");
  GameObject* button = Box("Button", strip, 100, 100, 200, 200);
  button->AddComponent<HitRect>();
  // Has no enter or drag handlers, so those events bubble past the button to the strip, while
  // down, up and click stop here.
  struct Tappable : engine::Component,
                    engine::IPointerDownHandler,
                    engine::IPointerUpHandler,
                    engine::IPointerClickHandler {
    Journal* j = nullptr;
    void OnPointerDown(engine::PointerEvent&) override { j->Add("button.Down"); }
    void OnPointerUp(engine::PointerEvent&) override { j->Add("button.Up"); }
    void OnPointerClick(engine::PointerEvent&) override { j->Add("button.Click"); }
  };
  button->AddComponent<Tappable>()->j = &journal;

  Input::InjectTouchDown(0, {200, 200});
  engine.Step(kFrame);
  // Within this one frame the strip gets BeginDrag, the button gets its early Up, and then the
  // strip gets its first Drag.
  Input::InjectTouchMove(0, {260, 200});
  engine.Step(kFrame);
  Input::InjectTouchUp(0, {260, 200});
  engine.Step(kFrame);
  EXPECT_EQ(journal.Joined(),
            "strip.Enter button.Down strip.BeginDrag button.Up strip.Drag strip.Drop strip.EndDrag strip.Exit")
      << "released over the button, the drop goes to the strip above it";
  ASSERT_FALSE(stripLog->events.empty());
  // Losing the press to the strip doesn't move the selection, which stays on the object that took
  // the Down.
  EXPECT_EQ(events.selectedGameObject(), button);
}

TEST(EventSystem, DraggingOutAndBackEntersAndExitsAndStillClicks) {
  Screen s;
  // Press on the back, wander onto the button (panel), then back again.
  Input::InjectTouchDown(0, {100, 100});
  s.Frame();
  // Enter and Exit follow what is under the pointer, while drag events stay with the pressed back.
  // The hover change is sent before the drag events of the same frame.
  Input::InjectTouchMove(0, {550, 550});
  s.Frame();
  Input::InjectTouchMove(0, {560, 560});  // still on the button: nothing new
  s.Frame();
  Input::InjectTouchMove(0, {120, 100});
  s.Frame();
  // Released where the last move ended, so no further Drag comes before Up. The click counts
  // because the pointer is over the back again.
  Input::InjectTouchUp(0, {120, 100});
  s.Frame();
  EXPECT_EQ(s.journal.Joined(),
            "back.Enter back.Down back.Exit panel.Enter back.BeginDrag back.Drag back.Drag panel.Exit back.Enter "
            "back.Drag back.Up back.Click back.EndDrag back.Exit");
}

TEST(EventSystem, MovingOntoAChildKeepsTheParentEntered) {
  Journal journal;
  Engine engine;
  EventSystem events(engine);
  GameObject* card = Box("Card", testsupport::CanvasRoot(), 100, 100, 600, 600);
  card->AddComponent<HitRect>();
  card->AddComponent<PointerLog>(&journal, "card");
  // Placed relative to the card, the badge covers 100..200 on the canvas. As a child it leaves the
  // card entered, whereas in the Screen scene moving from the back to the unrelated panel exits
  // the back.
  GameObject* badge = Box("Badge", card, 0, 0, 100, 100);
  badge->AddComponent<HitRect>();
  badge->AddComponent<PointerLog>(&journal, "badge");

  Input::InjectMouseMove({400, 400});
  engine.Step(kFrame);
  Input::InjectMouseMove({150, 150});  // onto the badge, still inside the card
  engine.Step(kFrame);
  Input::InjectMouseMove({400, 400});
  engine.Step(kFrame);
  Input::InjectMouseMove({1500, 1000});
  engine.Step(kFrame);
  EXPECT_EQ(journal.Joined(), "card.Enter badge.Enter badge.Exit card.Exit") << "the mouse hovers without a press";
}

TEST(EventSystem, DropGoesToTheHandlerUnderThePointer) {
  Screen s;
  GameObject* pin = Box("Pin", s.canvas, 1200, 100, 100, 100);
  pin->AddComponent<HitRect>();
  pin->AddComponent<PointerLog>(&s.journal, "pin");
  GameObject* slot = Box("Slot", s.canvas, 1600, 600, 200, 200);
  slot->AddComponent<testsupport::DropOnly>(&s.journal, "slot");
  GameObject* slotFace = Box("Face", slot, 0, 0, 200, 200);  // the hit child; the drop bubbles to the slot
  // The face fills the slot and is what the pointer hits. The slot's log takes drops only, so no
  // slot.Enter is expected.
  slotFace->AddComponent<HitRect>();

  Input::InjectTouchDown(0, {1250, 150});
  s.Frame();
  Input::InjectTouchMove(0, {1700, 700});
  s.Frame();
  Input::InjectTouchUp(0, {1700, 700});
  s.Frame();
  // The drop arrives after the Up but before EndDrag, so the target is told while the drag is
  // still open.
  EXPECT_EQ(s.journal.Joined(), "pin.Enter pin.Down pin.Exit pin.BeginDrag pin.Drag pin.Up slot.Drop pin.EndDrag");

  // Released over nothing that takes drops: no drop at all.
  s.journal.Clear();
  Input::InjectTouchDown(0, {1250, 150});
  s.Frame();
  // No move was injected, so the jump from y 150 to 700 is found in the release frame, which sends
  // Exit, BeginDrag and Drag before the Up.
  Input::InjectTouchUp(0, {1250, 700});
  s.Frame();
  EXPECT_EQ(s.journal.Joined(), "pin.Enter pin.Down pin.Exit pin.BeginDrag pin.Drag pin.Up pin.EndDrag");
}

TEST(EventSystem, TwoFingersDragTwoObjectsAtOnce) {
  Journal journal;
  Engine engine;
  EventSystem events(engine);
  GameObject* canvas = testsupport::CanvasRoot();
  GameObject* left = Box("Left", canvas, 0, 0, 800, 800);
  GameObject* right = Box("Right", canvas, 1200, 0, 800, 800);
  PointerLog* logs[2];
  int i = 0;
  for (GameObject* o : {left, right}) {
    o->AddComponent<HitRect>();
    logs[i] = o->AddComponent<PointerLog>(&journal, o->name);
    // Adds the pointer number to the journal entries, as in "Left.Down#0", so that the two fingers
    // can be told apart.
    logs[i++]->withPointerId = true;
  }

  Input::InjectTouchDown(7, {100, 100});   // device finger 7 becomes pointer 0
  Input::InjectTouchDown(3, {1300, 100});  // device finger 3 becomes pointer 1
  engine.Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 2);
  Input::InjectTouchMove(7, {200, 100});
  Input::InjectTouchMove(3, {1300, 300});
  engine.Step(kFrame);
  // Lifting pointer 1 must not renumber or disturb pointer 0, whose drag carries on in the next
  // frames. The left box gets no Drag here because its finger didn't move.
  Input::InjectTouchUp(3, {1300, 300});
  engine.Step(kFrame);
  Input::InjectTouchMove(7, {250, 100});
  engine.Step(kFrame);
  Input::InjectTouchUp(7, {250, 100});
  engine.Step(kFrame);

  EXPECT_EQ(journal.Joined(),
            "Left.Enter#0 Left.Down#0 Right.Enter#1 Right.Down#1 "
            "Left.BeginDrag#0 Left.Drag#0 Right.BeginDrag#1 Right.Drag#1 "
            "Right.Up#1 Right.Click#1 Right.EndDrag#1 Right.Exit#1 "
            "Left.Drag#0 Left.Up#0 Left.Click#0 Left.EndDrag#0 Left.Exit#0");
  float leftTravel = 0, rightTravel = 0;
  for (size_t k = 0; k < logs[0]->events.size(); ++k)
    if (logs[0]->kinds[k] == "Drag") leftTravel += logs[0]->events[k].delta.x;
  for (size_t k = 0; k < logs[1]->events.size(); ++k)
    if (logs[1]->kinds[k] == "Drag") rightTravel += logs[1]->events[k].delta.y;
  // Finger 7 travels 100 and then 50 units in x; finger 3 travels 200 in y.
  EXPECT_NEAR(leftTravel, 150, 0.1);
  EXPECT_NEAR(rightTravel, 200, 0.1);
}

TEST(EventSystem, APressAndReleaseWithinOneFrameStillClick) {
  Screen s;
  Input::InjectTouchDown(0, {100, 100});
  // Both are queued before a single step, so the press must not be lost when the touch is already
  // over by the time the frame runs.
  Input::InjectTouchUp(0, {100, 100});
  s.Frame();
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");
}

TEST(EventSystem, GoingToTheBackgroundCancelsWithoutClickOrDrop) {
  Screen s;
  Input::InjectTouchDown(0, {100, 100});
  s.Frame();
  Input::InjectTouchMove(0, {300, 100});
  s.Frame();
  s.journal.Clear();
  Input::InjectBackground();
  s.Frame();
  // The pointer is still over the pressed back, where a normal release would have clicked. Up and
  // EndDrag are still sent, so handlers can undo their pressed and dragging state.
  EXPECT_EQ(s.journal.Joined(), "back.Up back.EndDrag back.Exit");
  // The cancelled touch stays visible for this one frame, so code that polls Input can see the
  // Canceled phase; the next frame removes it.
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Canceled);
  s.Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(EventSystem, AnObjectDestroyedMidPressReceivesNothingMore) {
  Screen s;
  // The object is destroyed from inside its own handler, while the event system still has it as
  // pressed and entered. Don't use s.back or s.backLog after this frame.
  s.backLog->onEvent = [&](const std::string& what, engine::PointerEvent&) {
    if (what == "Down") engine::Destroy(s.back);
  };
  Input::InjectTouchDown(0, {100, 100});
  s.Frame();
  Input::InjectTouchMove(0, {300, 100});
  s.Frame();
  Input::InjectTouchUp(0, {300, 100});
  s.Frame();
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down");
  s.journal.Clear();
  // A fresh tap elsewhere shows that the broken-off press left no state behind that blocks later
  // pointers.
  s.Tap({550, 550});
  EXPECT_EQ(s.journal.Joined(), "panel.Enter panel.Down panel.Up panel.Click panel.Exit");
}

TEST(EventSystem, AThrowingHandlerIsLoggedAndTheOthersGoOn) {
  Screen s;
  s.backLog->onEvent = [](const std::string& what, engine::PointerEvent&) {
    // The journal entry is written before the throw, so Down is still listed. The press also
    // counts as taken, since Up and Click follow.
    if (what == "Down") throw std::runtime_error("boom");
  };
  engine::LogCapture log;
  s.Tap({100, 100});
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");
  EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("OnPointerDown", engine::LogLevel::Error));
}

TEST(EventSystem, SwitchedOffItLetsPressedPointersGoAndSendsNothing) {
  Screen s;
  Input::InjectTouchDown(0, {100, 100});
  s.Frame();
  // Setting the flag sends nothing by itself. The next frame sends Up and Exit without a Click,
  // although the finger is still down.
  s.events.enabled = false;
  s.Frame();
  // The real release and the whole tap after it fall in the switched-off time and add nothing to
  // the journal.
  Input::InjectTouchUp(0, {100, 100});
  s.Frame();
  s.Tap({100, 100});
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Exit");
  s.events.enabled = true;
  s.journal.Clear();
  s.Tap({100, 100});
  EXPECT_EQ(s.journal.Joined(), "back.Enter back.Down back.Up back.Click back.Exit");
}

}  // namespace
