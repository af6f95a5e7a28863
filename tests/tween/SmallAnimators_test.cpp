// ScreenMover, TimedEvent and ExplosionAnimation on a fixed step.
#include <gtest/gtest.h>

#include "engine/SceneTestSupport.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "tween/ExplosionAnimation.h"
#include "tween/ScreenMover.h"
#include "tween/TimedEvent.h"

using namespace lw;

using engine::Engine;
using engine::GameObject;
using engine::Vector2;

namespace {

// One scene for the slide tests: the object that carries the mover and the two screens it moves.
// The pointers are plain and own nothing. In each test the Engine is constructed before
// MakeScreens runs and outlives the struct's use.
struct Screens {
  GameObject* manager;
  GameObject* fresh;
  GameObject* old;
  ScreenMover* mover;
};

Screens MakeScreens() {
  Screens s;
  s.manager = GameObject::Create("manager");
  s.fresh = GameObject::CreateUI("fresh");
  s.old = GameObject::CreateUI("old");
  // Both screens start at y 10, not 0, so the tests also show that a slide changes x alone and
  // hands y through untouched.
  s.fresh->rectTransform()->SetAnchoredPosition({0, 10});
  s.old->rectTransform()->SetAnchoredPosition({0, 10});
  s.mover = s.manager->AddComponent<ScreenMover>();
  return s;
}

TEST(ScreenMover, SlidesBothScreensAlongTheCurveAndLandsExactly) {
  Engine engine;
  Screens s = MakeScreens();
  s.mover->Init(s.fresh->rectTransform(), s.old->rectTransform(), 1, 2048, 0.5f,
                engine::AnimationCurve::Linear(0, 0, 1, 1));
  // Init places the new screen at once, before any Step: direction 1 and width 2048 put it at 0 -
  // 1 x 2048.
  EXPECT_EQ(s.fresh->rectTransform()->anchoredPosition(), (Vector2{-2048, 10})) << "the new one enters from -x";
  EXPECT_EQ(s.old->rectTransform()->anchoredPosition(), (Vector2{0, 10}));
  EXPECT_FALSE(s.mover->done);
  engine.Step(0.125f);  // the mover starts
  engine.Step(0.125f);
  // Two steps make 0.25 s of the 0.5 s, and the linear curve turns that into 0.5: the new screen
  // is at -2048 + 1024, the old one at 0 + 1024.
  EXPECT_NEAR(s.fresh->rectTransform()->anchoredPosition().x, -1024, 0.01f);
  EXPECT_NEAR(s.old->rectTransform()->anchoredPosition().x, 1024, 0.01f);
  engine.Step(0.125f);
  engine.Step(0.125f);
  EXPECT_TRUE(s.mover->done);
  // The end is compared exactly, unlike the middle: after the last step no rounding from the curve
  // may remain in the position.
  EXPECT_EQ(s.fresh->rectTransform()->anchoredPosition(), (Vector2{0, 10}));
  EXPECT_EQ(s.old->rectTransform()->anchoredPosition(), (Vector2{2048, 10}));
  EXPECT_NE(s.manager->GetComponent<ScreenMover>(), nullptr) << "the owner removes it";
}

TEST(ScreenMover, TimeZeroLandsAtInitAndLeftwardsGoesToMinusX) {
  Engine engine;
  Screens s = MakeScreens();
  // With time 0 the move is finished inside Init, so this test never steps the engine. Direction
  // -1 mirrors the slide: the new screen would come from +2048 and the old one leaves to -2048.
  s.mover->Init(s.fresh->rectTransform(), s.old->rectTransform(), -1, 2048, 0, engine::AnimationCurve());
  EXPECT_TRUE(s.mover->done);
  EXPECT_EQ(s.fresh->rectTransform()->anchoredPosition(), (Vector2{0, 10}));
  EXPECT_EQ(s.old->rectTransform()->anchoredPosition(), (Vector2{-2048, 10}));
  EXPECT_EQ(s.mover->nStartPoint, (Vector2{2048, 10}));
}

TEST(ScreenMover, AScreenDestroyedMidwayIsSkipped) {
  Engine engine;
  Screens s = MakeScreens();
  s.mover->Init(s.fresh->rectTransform(), s.old->rectTransform(), 1, 2048, 0.5f,
                engine::AnimationCurve::Linear(0, 0, 1, 1));
  engine.Step(0.125f);
  // The old screen goes after one step of the slide. The five further steps reach 0.75 s, beyond
  // the 0.5 s, so the mover has to get past the dead screen each time and still land the other
  // one.
  engine::Destroy(s.old);
  for (int i = 0; i < 5; ++i) engine.Step(0.125f);
  EXPECT_TRUE(s.mover->done);
  EXPECT_EQ(s.fresh->rectTransform()->anchoredPosition(), (Vector2{0, 10}));
}

TEST(TimedEvent, FiresOnceAfterItsTimeAndRemovesItsObject) {
  struct Case {
    float time;
    int firesInFrame;
  };
  // On steps of 0.125 s a wait of 0.5 s ends in frame 4. Zero and negative waits both fire in
  // frame 1, not during Create.
  for (const Case c : {Case{0, 1}, Case{0.5f, 4}, Case{-1, 1}}) {
    int fired = 0, firedInFrame = 0;
    // A new Engine for each case makes the frame count start afresh, so firesInFrame can be an
    // absolute number. The counters are declared before it because the action refers to them.
    Engine engine;
    engine::ActionList action;
    action.Add([&] {
      ++fired;
      firedInFrame = static_cast<int>(engine::Time::frameCount);
    });
    TimedEvent* timed = TimedEvent::Create(action, c.time);
    ASSERT_EQ(timed->gameObject()->name, "TimedEvent");
    // Ten steps are 1.25 s, well past the longest wait, so a second firing would show as a count
    // of 2.
    for (int i = 0; i < 10; ++i) engine.Step(0.125f);
    EXPECT_EQ(fired, 1) << c.time;
    EXPECT_EQ(firedInFrame, c.firesInFrame) << c.time;
    EXPECT_EQ(engine.Find("TimedEvent"), nullptr) << c.time;
  }
}

TEST(TimedEvent, TheDefaultWaitIsTwoSeconds) {
  Engine engine;
  auto* timed = GameObject::Create("holder")->AddComponent<TimedEvent>();
  EXPECT_EQ(timed->time, 2);
}

TEST(ExplosionAnimation, PlayingAgainWithinFourSecondsRestartsAndMovesTheSwitchOff) {
  // Declared before the engine so that it is destroyed after it: the Recorder keeps a pointer to
  // this journal.
  testsupport::Journal journal;
  Engine engine;
  ExplosionAnimation::Play();  // no instance yet: nothing happens

  auto* screen = GameObject::Create("screen");
  auto* particles = GameObject::Create("particles", screen);
  // The recorder sits below the particles object, so it notes each time that the parent's
  // switching disables or enables the effect.
  GameObject::Create("burst", particles)->AddComponent<testsupport::Recorder>(&journal, "burst.");
  engine.BeginBuild();  // as a template builds: fields first, then Awake
  auto* explosion = screen->AddComponent<ExplosionAnimation>();
  explosion->particleParents = particles;
  engine.EndBuild(screen);
  EXPECT_EQ(ExplosionAnimation::instance.Get(), explosion);
  EXPECT_FALSE(particles->activeSelf()) << "switched off at creation";

  // Advances in steps of 0.25 s until the clock reaches the given time. The small tolerance keeps
  // a rounding error from adding one step too many.
  auto stepTo = [&](double seconds) {
    while (engine::Time::timeExact < seconds - 1e-9) engine.Step(0.25f);
  };
  stepTo(0.5);
  ExplosionAnimation::Play();
  EXPECT_TRUE(particles->activeSelf());
  stepTo(2.5);
  // Drops the entries made so far, so that only those of the restart are compared.
  journal.Clear();
  ExplosionAnimation::Play();  // while the first still plays
  EXPECT_EQ(journal.Joined(), "burst.OnDisable burst.OnEnable") << "the effect starts again from its beginning";
  // The first play, at 0.5 s, would have ended at 4.5 s. The second, at 2.5 s, moves the end to
  // 6.5 s, so the particles must still be on at 6.25 s.
  stepTo(6.25);  // past the first play's end
  EXPECT_TRUE(particles->activeSelf());
  stepTo(6.5);  // four seconds after the second play
  EXPECT_FALSE(particles->activeSelf());
}

TEST(ExplosionAnimation, TheNewestCreatedIsTheOnePlayed) {
  Engine engine;
  auto* a = GameObject::Create("a")->AddComponent<ExplosionAnimation>();
  auto* b = GameObject::Create("b")->AddComponent<ExplosionAnimation>();
  EXPECT_EQ(ExplosionAnimation::instance.Get(), b);
  engine::Destroy(b->gameObject());
  engine.Step(0.1f);
  // The older one is still alive but does not take the place back: after the newest is gone there
  // is no instance.
  EXPECT_FALSE(ExplosionAnimation::instance);
  ExplosionAnimation::Play();  // harmless
  (void)a;
}

}  // namespace
