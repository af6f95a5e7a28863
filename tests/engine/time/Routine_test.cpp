// Routines and delayed calls on a fixed step: exact timings, cancellation by
// name, and nothing ever resumed on a destroyed owner.
#include <gtest/gtest.h>

#include "engine/SceneTestSupport.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using engine::Engine;
using engine::GameObject;
using engine::Routine;
using testsupport::Journal;
using testsupport::Recorder;

namespace {

class RoutineTest : public ::testing::Test {
 protected:
  // The fixed step is as long as ten of the 0.1 s frames, and no test here advances scaled time
  // that far.
  void SetUp() override { engine::Time::fixedDeltaTime = 1.0f; }
  // Steps frames of 0.1 s; records the frame number of each event.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }
  std::string At(const std::string& what) { return what + "@" + std::to_string(engine::Time::frameCount); }

  // Declared before the engine, so it is destroyed after it: routines and callbacks held by the
  // engine's objects keep pointers to this journal.
  Journal journal;
  Engine engine;
  // Members are initialised in the order they are declared, so the engine already exists when this
  // object is created.
  Recorder* owner = GameObject::Create("owner")->AddComponent<Recorder>();
};

// The parameters are taken by value because a coroutine copies those into its own frame. A
// reference to the std::function made at the call would dangle after the first wait.
Routine WaitsInTurn(RoutineTest* t, Journal* j, std::function<std::string(const std::string&)> at) {
  j->Add(at("start"));
  co_await engine::NextFrame{};
  j->Add(at("next"));
  co_await engine::Seconds{0.3f};
  j->Add(at("seconds"));
  co_await engine::EndOfFrame{};
  j->Add(at("end"));
  (void)t;
}

TEST_F(RoutineTest, WaitsResumeOnTheExpectedFrames) {
  owner->StartRoutine(WaitsInTurn(this, &journal, [this](const std::string& w) { return At(w); }));
  Frames(6);
  // Started between frames (frame 0); next frame is 1; 0.3 s after frame 1
  // (time 0.1) is time 0.4: frame 4; end of that same frame.
  EXPECT_EQ(journal.Joined(), "start@0 next@1 seconds@4 end@4");
}

// Counts before it waits, so starting it is already one tick and n frames give n + 1. It has no
// end of its own; something else has to stop it.
Routine Ticker(Journal* j, int* ticks) {
  while (true) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
  (void)j;
}

TEST_F(RoutineTest, ScaledSecondsFollowTimeScaleAndRealSecondsDoNot) {
  bool scaledDone = false, realDone = false;
  auto scaled = [](bool* done) -> Routine {
    co_await engine::Seconds{0.5f};
    *done = true;
  };
  auto real = [](bool* done) -> Routine {
    co_await engine::RealSeconds{0.5f};
    *done = true;
  };
  owner->StartRoutine(scaled(&scaledDone));
  owner->StartRoutine(real(&realDone));
  // At half speed five frames are 0.5 s of real time but 0.25 s of scaled time, so only the real
  // wait is over. Ten frames bring the scaled time to 0.5 s.
  engine::Time::timeScale = 0.5f;
  Frames(5);
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(scaledDone);
  Frames(5);
  EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, UntilWaitsForThePredicate) {
  bool flag = false, done = false;
  auto r = [](bool* f, bool* d) -> Routine {
    // The predicate holds a copy of the pointer, so it sees the flag that the test changes later.
    // The routine goes on in the frame after the change, not at the assignment.
    co_await engine::Until{[f] { return *f; }};
    *d = true;
  };
  owner->StartRoutine(r(&flag, &done));
  Frames(3);
  EXPECT_FALSE(done);
  flag = true;
  Frames(1);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingAChildRoutineResumesWhenItEnds) {
  auto child = [](Journal* j) -> Routine {
    j->Add("child");
    co_await engine::Seconds{0.2f};
    j->Add("child-done");
  };
  // The child lambda is a capture, so it lives in this closure and not in the coroutine's frame.
  // The closure is a local of the test body and outlasts the routine's use of it.
  auto parent = [child](Journal* j) -> Routine {
    j->Add("parent");
    co_await child(j);
    j->Add("parent-done");
  };
  owner->StartRoutine(parent(&journal));
  // No frame has run yet: StartRoutine runs the parent up to its first wait, and awaiting the
  // child starts the child at once too.
  EXPECT_EQ(journal.Joined(), "parent child");
  Frames(3);
  EXPECT_EQ(journal.Joined(), "parent child child-done parent-done");
}

TEST_F(RoutineTest, NeverResumedAfterTheOwnerIsDestroyed) {
  int ticks = 0;
  owner->StartRoutine(Ticker(&journal, &ticks));
  Frames(2);
  // One tick from the start and one from each of the two frames. The count must stay there once
  // the owner is gone.
  EXPECT_EQ(ticks, 3);
  engine::Destroy(owner->gameObject());
  Frames(3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutineEndsItAtItsNextWait) {
  int after = 0;
  auto r = [](Recorder* self, int* a) -> Routine {
    // Called while this routine is itself running, inside StartRoutine. The step goes on to its
    // next co_await, so the first increment counts and the second is not reached.
    self->StopAllRoutines();
    ++*a;  // the current step still finishes
    co_await engine::NextFrame{};
    ++*a;
  };
  owner->StartRoutine(r(owner, &after));
  Frames(3);
  EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, DeactivationDoesNotStopRoutines) {
  int ticks = 0;
  owner->StartRoutine(Ticker(&journal, &ticks));
  owner->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
  engine::LogCapture log;
  auto r = []() -> Routine {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine failed");
  };
  owner->StartRoutine(r());
  Frames(2);
  // The exception is thrown inside a frame step and must not leave it. The log line carries both
  // its message and the owner's name.
  EXPECT_TRUE(log.Contains("routine failed", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("'owner'"));
}

// --- Delayed calls -------------------------------------------------------------

TEST_F(RoutineTest, InvokeFiresOnTheFrameItsDelayHasPassed) {
  owner->Invoke("Ping", 0.25f, [this] { journal.Add(At("ping")); });
  EXPECT_TRUE(owner->IsInvoking("Ping"));
  Frames(4);
  // Due at 0.25; frames are at 0.1, 0.2, 0.3: the third.
  EXPECT_EQ(journal.Joined(), "ping@3");
  EXPECT_FALSE(owner->IsInvoking("Ping"));
}

TEST_F(RoutineTest, CancelInvokeByNameLeavesOthers) {
  owner->Invoke("A", 0.1f, [this] { journal.Add("A"); });
  owner->Invoke("B", 0.1f, [this] { journal.Add("B"); });
  // A second call under the same name with another delay: cancelling by name has to remove both.
  owner->Invoke("A", 0.2f, [this] { journal.Add("A2"); });
  owner->CancelInvoke("A");
  EXPECT_FALSE(owner->IsInvoking("A"));
  EXPECT_TRUE(owner->IsInvoking());
  Frames(3);
  EXPECT_EQ(journal.Joined(), "B");
}

TEST_F(RoutineTest, InvokeRepeatingAndDestroyedOwner) {
  // Due at 0.1, 0.3 and 0.5 s, which are frames 1, 3 and 5. The next would be frame 7, within the
  // four frames run after the owner is destroyed, so its absence shows the repeat has ended.
  owner->InvokeRepeating("Tick", 0.1f, 0.2f, [this] { journal.Add(At("tick")); });
  Frames(5);
  // Destroys the component alone, not its game object; that is enough to end its calls.
  engine::Destroy(owner);
  Frames(4);
  EXPECT_EQ(journal.Joined(), "tick@1 tick@3 tick@5");
}

TEST_F(RoutineTest, InvokeFiresOnInactiveOwner) {
  owner->Invoke("Ping", 0.1f, [this] { journal.Add("ping"); });
  owner->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(journal.Joined(), "ping");
}

TEST_F(RoutineTest, DestroyWithDelay) {
  engine::Ref<GameObject> ref(owner->gameObject());
  engine::Destroy(owner->gameObject(), 0.3f);
  // After 0.2 s the object is still there; the third frame reaches the 0.3 s delay and the
  // reference turns false.
  Frames(2);
  EXPECT_TRUE(ref);
  Frames(1);
  EXPECT_FALSE(ref);
}

}  // namespace
