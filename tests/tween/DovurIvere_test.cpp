// The tween engine on a fixed step: builder, start, delay, cycles, loops,
// phases, callbacks and failures. Steps are binary fractions of a second so
// the clock adds up exactly.
#include "tween/DovurIvere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "tween/DovurIvereInstance.h"
#include "tween/DovurIvereParams.h"

using namespace lw;

using engine::Engine;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using E = DovurIvere::EaseType;

namespace {

// Callbacks hold a reference to this object, so the tests declare it before the Engine. Locals are
// destroyed in reverse order, and the counters thus outlive whatever the engine still owns at the
// end of a test.
struct Counts {
  int start = 0, update = 0, endCycle = 0, finish = 0;
};

// A builder that counts every callback kind into `c`.
DovurIvereParams Counted(Counts& c) {
  // The result of the chain below is dropped and p itself is returned, so this relies on the On...
  // calls changing the builder they are called on.
  DovurIvereParams p;
  p.OnStart([&c] { ++c.start; }).OnUpdate([&c] { ++c.update; }).OnEndCycle([&c] { ++c.endCycle; }).OnFinish([&c] {
    ++c.finish;
  });
  return p;
}

// Each running tween is one child of the shared container, so counting children counts tweens.
// With no container, before the first tween or after its scene ended, the answer is 0.
int TweenCount() { return DovurIvere::container ? DovurIvere::container->childCount() : 0; }

// Gives null unless exactly one tween exists, so a test cannot pick up the wrong one by accident.
DovurIvereInstance* OnlyTween() {
  if (!DovurIvere::container || DovurIvere::container->childCount() != 1) return nullptr;
  return DovurIvere::container->GetChild(0)->GetComponent<DovurIvereInstance>();
}

float X(GameObject* o) { return o->transform()->localPosition().x; }

// The clock runs from creation, not from the first write. The step at 0.125 s only notices that
// the delay of zero has passed, and the step at 0.25 s then writes 8 * 0.25 = 2, so the value 1
// never appears.
TEST(DovurIvere, FirstStepWritesNothingThenFollowsTheCurveAndFinishesOnce) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(target, 1.0f, Counted(c).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) {
    engine.Step(0.125f);
    xs.push_back(X(target));
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.update, 6) << "not in the step that sees the delay pass, nor in the finishing step";
  EXPECT_EQ(c.endCycle, 0);
  EXPECT_EQ(c.finish, 1);
  EXPECT_EQ(TweenCount(), 0) << "the finished tween removed its object";
  // One more step after the end shows that neither the callback nor the write happens again.
  engine.Step(0.125f);
  EXPECT_EQ(c.finish, 1);
  EXPECT_EQ(X(target), 8);
}

TEST(DovurIvere, StartCallbacksRunInsideCreateEvenWithADelay) {
  Counts c;
  std::vector<std::string> seen;
  Engine engine;
  auto* target = GameObject::Create("target");
  auto params = Counted(c);
  params.Delay(0.4f)
      .OnStart([&] { seen.push_back("plain"); })
      .OnStart(
          [&](const std::any& data) {
            // The list given with the callback arrives as one std::any holding a vector of
            // std::any, so it is unpacked in two stages. any_cast needs the exact stored type:
            // this is why "five" is wrapped as a std::string, since a bare literal would be stored
            // as a const char* and the cast would throw.
            auto parms = std::any_cast<std::vector<std::any>>(data);
            seen.push_back("data " + std::to_string(std::any_cast<int>(parms.at(0))) + " " +
                           std::any_cast<std::string>(parms.at(1)));
          },
          {std::any(5), std::any(std::string("five"))})
      .Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0});
  DovurIvere::Create(target, 0.5f, params);
  // Checked before any step has run, so the callbacks can only have come from Create itself, ahead
  // of the 0.4 s delay.
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", "data 5 five"})) << "plain ones first, then those with data";

  // 0.125, 0.25, 0.375: waiting. 0.5: the delay is seen to have passed, and
  // that step still writes nothing although the cycle began at 0.4.
  for (int i = 0; i < 4; ++i) {
    engine.Step(0.125f);
    EXPECT_EQ(X(target), 0) << "step " << i + 1;
  }
  EXPECT_EQ(c.update, 0);
  engine.Step(0.125f);  // 0.625: 0.225 s into the cycle
  // The cycle counts from the end of the delay, not from the step that noticed it: 0.625 - 0.4 =
  // 0.225 s, and 0.225 / 0.5 = 0.45. The tolerance is there because 0.4 has no exact binary form.
  EXPECT_NEAR(X(target), 8 * 0.45f, 1e-4);
  EXPECT_EQ(c.update, 1);
}

// Even a tween without length needs two steps, one to see the delay pass and one to write. The
// writing step is also the finishing one, so OnUpdate is not called at all.
TEST(DovurIvere, DurationZeroWritesTheEndAndFinishesInTheFirstWritingStep) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(target, 0.0f, Counted(c).Property(NTPropType::transformLocalScale, Vector3{3, 3, 3}));
  engine.Step(0.125f);
  EXPECT_EQ(target->transform()->localScale(), Vector3::one());
  engine.Step(0.125f);
  EXPECT_EQ(target->transform()->localScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(c.finish, 1);
  EXPECT_EQ(c.update, 0);
  EXPECT_EQ(TweenCount(), 0);
}

TEST(DovurIvere, LoopCounts) {
  // Loops counts the repeats after the first run, so the default 0 means one run.
  EXPECT_EQ(DovurIvereParams::New().storedParams.loops, 0);
  // A negative count of whatever size becomes the largest int, which stands for endless.
  EXPECT_EQ(DovurIvereParams::New().Loops(-1).storedParams.loops, 2147483647);
  EXPECT_EQ(DovurIvereParams::New().Loops(-7).storedParams.loops, 2147483647);
  auto yoyo = DovurIvereParams::New().Loops(2, DovurIvere::LoopType::Yoyo);
  yoyo.Loops(3);
  EXPECT_EQ(yoyo.storedParams.loops, 3);
  EXPECT_EQ(yoyo.storedParams.loopType, DovurIvere::LoopType::Yoyo) << "Loops(n) keeps the loop type";
}

TEST(DovurIvere, EndlessRestartJumpsBackToTheStartEachCycle) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(target, 0.5f, Counted(c).Loops(-1).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  std::vector<float> xs;
  for (int i = 0; i < 9; ++i) {
    // A cycle lasts four steps. Step 4 ends the first one at 8, and step 5 is already 0.125 s into
    // the second, so it writes 8 * 0.25 = 2 and the start value 0 is not seen again.
    engine.Step(0.125f);
    xs.push_back(X(target));
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 4, 6, 8, 2, 4, 6, 8, 2})) << "each cycle runs from the values seen at creation";
  for (int i = 0; i < 400; ++i) engine.Step(0.125f);
  // 9 + 400 = 409 steps at four steps a cycle give 102 ended cycles, with one step spent in the
  // next.
  EXPECT_EQ(c.endCycle, 102);
  EXPECT_EQ(c.finish, 0);
  EXPECT_EQ(TweenCount(), 1);
}

TEST(DovurIvere, YoyoGoesThereBackAndThereAndEndsOnTheEndValues) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  // Two repeats make three passes of 0.5 s: there, back and there. An even number of repeats
  // therefore finishes on the end values, here in step 12.
  DovurIvere::Create(
      target, 0.5f,
      Counted(c).Loops(2, DovurIvere::LoopType::Yoyo).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  std::vector<float> xs;
  for (int i = 0; i < 13; ++i) {
    engine.Step(0.125f);
    xs.push_back(X(target));
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8, 8}));
  // The first two passes report the end of a cycle; the last one reports the finish instead.
  EXPECT_EQ(c.endCycle, 2);
  EXPECT_EQ(c.finish, 1);
  EXPECT_EQ(TweenCount(), 0);
}

TEST(DovurIvere, ALateStepCapsTheFractionAndCyclesCatchUpOnePerStep) {
  Counts c;
  Engine engine;
  engine::Time::maximumDeltaTime = 10;  // let one frame be long
  auto* target = GameObject::Create("target");
  // Each cycle is 0.125 s long and starts exactly one duration after the one before, whatever the
  // time of the step that ended it. That fixed grid is what lets late cycles be caught up.
  DovurIvere::Create(target, 0.125f,
                     Counted(c).Loops(-1).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  engine.Step(0.0625f);  // delay seen
  engine.Step(0.0625f);  // 0.125: first cycle ends
  ASSERT_EQ(c.endCycle, 1);

  engine.Step(0.5f);  // 0.625: four cycles late
  EXPECT_EQ(X(target), 8) << "the fraction is capped at 1";
  EXPECT_EQ(c.endCycle, 2) << "a late step ends one cycle only";
  std::vector<int> endedPerStep;
  for (int i = 0; i < 5; ++i) {
    const int before = c.endCycle;
    // A step of no length leaves the clock at 0.625, so whatever ends here is owed from before.
    engine.Step(0);
    endedPerStep.push_back(c.endCycle - before);
  }
  // After the late step the current cycle began at 0.25. The ends at 0.375, 0.5 and 0.625 are
  // still due and come one per step; the last falls exactly on the clock, and the cycle after it
  // has used no time yet.
  EXPECT_EQ(endedPerStep, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(X(target), 0) << "caught up: the current cycle has just begun";
}

TEST(DovurIvere, BackOvershootsPositionsButNotRotations) {
  Engine engine;
  auto* mover = GameObject::Create("mover");
  auto* turner = GameObject::Create("turner");
  auto* spinner = GameObject::Create("spinner");
  DovurIvere::Create(
      mover, 1.0f,
      DovurIvereParams::New().Ease(E::BackEaseOut).Property(NTPropType::transformPosition, Vector3{10, 0, 0}));
  DovurIvere::Create(
      turner, 1.0f,
      DovurIvereParams::New().Ease(E::BackEaseOut).Property(NTPropType::transformEulerAngles, Vector3{0, 0, 90}));
  DovurIvere::Create(spinner, 1.0f,
                     DovurIvereParams::New()
                         .Ease(E::BackEaseOut)
                         .Property(NTPropType::transformRotation, Quaternion::Euler(0, 0, 60)));
  float highestX = 0, widestTurn = 0, widestSpin = 0;
  for (int i = 0; i < 20; ++i) {
    engine.Step(0.0625f);
    highestX = std::max(highestX, mover->transform()->position().x);
    // The angle from the identity shows how far the object has really turned, without depending on
    // how Euler angles are read back. If rotations followed the curve, this one would reach about
    // 99 degrees.
    widestTurn = std::max(widestTurn, Quaternion::Angle(Quaternion::identity(), turner->transform()->rotation()));
    widestSpin = std::max(widestSpin, Quaternion::Angle(Quaternion::identity(), spinner->transform()->rotation()));
  }
  // The curve peaks near 1.1 at about 0.58 of the way. The nearest step, the ninth at 0.5625, lies
  // close enough to bring x almost to 11.
  EXPECT_GT(highestX, 10.9f);
  // The overshoot must leave nothing behind: the finishing step puts the position exactly on the
  // end value.
  EXPECT_EQ(mover->transform()->position().x, 10);
  EXPECT_LE(widestTurn, 90.01f);
  EXPECT_LE(widestSpin, 60.01f);
  EXPECT_NEAR(turner->transform()->eulerAngles().z, 90, 1e-3);
  EXPECT_NEAR(spinner->transform()->eulerAngles().z, 60, 1e-3);
  EXPECT_EQ(TweenCount(), 0);
}

TEST(DovurIvere, TextColourFollowsTheCurveButStopsAtItsEnd) {
  Engine engine;
  auto* label = GameObject::CreateUI("label");
  auto* text = label->AddComponent<engine::Text>();
  text->color = {0, 0, 0, 1};
  // Alpha runs from 1 down to 0 while red and green rise, so the stop at the end is tested in both
  // directions. Without it, alpha would go to about -0.088 at halfway.
  DovurIvere::Create(
      label, 2.0f,
      DovurIvereParams::New().Ease(E::BackEaseOut).Property(NTPropType::uiTextColor, engine::Color{1, 0.5f, 0, 0}));
  engine.Step(0.25f);
  engine.Step(0.25f);  // a quarter of the way: BackEaseOut(0.25) = 0.8174
  EXPECT_NEAR(text->color.r, 0.8174f, 1e-3);
  EXPECT_NEAR(text->color.g, 0.4087f, 1e-3);
  EXPECT_NEAR(text->color.a, 1 - 0.8174f, 1e-3);
  engine.Step(0.25f);
  engine.Step(0.25f);  // halfway: BackEaseOut(0.5) = 1.0877, which a position would follow
  EXPECT_EQ(text->color, (engine::Color{1, 0.5f, 0, 0})) << "the colour stops at its end";
  float reddest = 0;
  // These steps cover the fractions 0.625 to 1, where the curve stays above 1 until its end, so
  // red would exceed 1 if it followed.
  for (int i = 0; i < 4; ++i) {
    engine.Step(0.25f);
    reddest = std::max(reddest, text->color.r);
  }
  EXPECT_EQ(reddest, 1.0f);
  EXPECT_EQ(text->color, (engine::Color{1, 0.5f, 0, 0}));
}

TEST(DovurIvere, ATargetDestroyedMidwayEndsTheTweenWithoutCallbacks) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(target, 1.0f, Counted(c).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  engine.Step(0.125f);
  engine.Step(0.125f);
  ASSERT_EQ(c.update, 1);
  // The target goes between two steps, so the tween itself has to notice at its next step that it
  // is missing.
  engine::Destroy(target);
  engine.Step(0.125f);
  EXPECT_EQ(TweenCount(), 0);
  // These steps run well past the moment the tween would have finished, so a finish that was
  // merely postponed would show up.
  for (int i = 0; i < 10; ++i) engine.Step(0.125f);
  EXPECT_EQ(c.update, 1);
  EXPECT_EQ(c.endCycle, 0);
  EXPECT_EQ(c.finish, 0);
}

TEST(DovurIvere, DefaultIdsCountUpAndIdNamesTheObject) {
  Engine engine;
  // The counter is shared by all builders, including those of tests that ran earlier, so the
  // expected ids are worked out relative to its present value.
  const int before = DovurIvereParams::numberCount;
  auto first = DovurIvereParams::New();
  auto second = DovurIvereParams::New();
  auto seventh = DovurIvereParams::New().Id(7);
  // Built with the constructor instead of New(), and it takes a number all the same.
  auto named = DovurIvereParams().Id("strip");
  EXPECT_EQ(first.storedParams.id, "DovurIvere " + std::to_string(before + 1));
  EXPECT_EQ(second.storedParams.id, "DovurIvere " + std::to_string(before + 2));
  EXPECT_EQ(seventh.storedParams.id, "DovurIvere Object 7");
  EXPECT_EQ(named.storedParams.id, "DovurIvere Object strip");
  EXPECT_EQ(DovurIvereParams::numberCount, before + 4) << "a renamed builder still used up its number";
  EXPECT_EQ(DovurIvereParams::NextNumber(), std::to_string(before + 5));

  auto* target = GameObject::Create("target");
  // The loop goes over pointers so that Property changes these builders and not copies of them.
  for (auto* p : {&first, &second, &seventh})
    DovurIvere::Create(target, 1.0f, p->Property(NTPropType::transformLocalScale, Vector3{2, 2, 2}));
  ASSERT_TRUE(DovurIvere::container);
  EXPECT_EQ(DovurIvere::container->name, "DovurIvere");
  EXPECT_EQ(DovurIvere::container->parent(), nullptr);
  ASSERT_EQ(TweenCount(), 3);
  // Children stand in the order of creation, and each tween's object carries the id of its builder
  // as its name.
  EXPECT_EQ(DovurIvere::container->GetChild(0)->name, first.storedParams.id);
  EXPECT_EQ(DovurIvere::container->GetChild(1)->name, second.storedParams.id);
  EXPECT_EQ(DovurIvere::container->GetChild(2)->name, "DovurIvere Object 7");
}

TEST(DovurIvere, TwoTweensOnOneTargetBothRunAndTheBuilderCanBeReused) {
  Counts c;
  Engine engine;
  auto* target = GameObject::Create("target");
  auto params = Counted(c).Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0});
  DovurIvere::Create(target, 0.5f, params);
  // The same builder gains a second property after its first use. If the first tween shared the
  // builder's list, it would show two properties below as well.
  params.Property(NTPropType::transformLocalScale, Vector3{2, 2, 2});  // after Create: the first tween keeps one
  DovurIvere::Create(target, 1.0f, params);
  ASSERT_EQ(TweenCount(), 2);
  EXPECT_EQ(DovurIvere::container->GetChild(0)->GetComponent<DovurIvereInstance>()->_parameters.property.size(), 1u);
  EXPECT_EQ(DovurIvere::container->GetChild(1)->GetComponent<DovurIvereInstance>()->_parameters.property.size(), 2u);
  // Both tweens were created before any step, so both start from position 0. The shorter one is
  // done after step 4, and the longer one keeps writing its own course, 5 in step 5, until it too
  // arrives at 8 in step 8.
  for (int i = 0; i < 9; ++i) engine.Step(0.125f);
  // Both tweens count into the same object, because the callbacks in the reused builder refer to
  // it.
  EXPECT_EQ(c.finish, 2);
  EXPECT_EQ(X(target), 8);
  EXPECT_EQ(target->transform()->localScale(), (Vector3{2, 2, 2}));
}

TEST(DovurIvere, PhasesAndClocks) {
  Engine engine;
  // Half of the frame length used below, which gives two physics steps in each frame.
  engine::Time::fixedDeltaTime = 0.0625f;
  auto* byFixed = GameObject::Create("fixed");
  auto* byReal = GameObject::Create("real");
  auto* byGame = GameObject::Create("game");
  auto* late = GameObject::Create("late");
  int fixedWrites = 0;
  DovurIvere::Create(byFixed, 0.5f,
                     DovurIvereParams::New()
                         .UpdateMode(DovurIvere::UpdateType::FixedUpdate)
                         .OnUpdate([&] { ++fixedWrites; })
                         .Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  DovurIvere::Create(byReal, 0.5f,
                     DovurIvereParams::New()
                         .UpdateMode(DovurIvere::UpdateType::TimeScaleIndependentUpdate)
                         .Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  DovurIvere::Create(byGame, 0.5f,
                     DovurIvereParams::New().Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  DovurIvere::Create(late, 0.5f,
                     DovurIvereParams::New()
                         .UpdateMode(DovurIvere::UpdateType::LateUpdate)
                         .Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  auto instances = engine.FindObjectsOfType<DovurIvereInstance>();
  // The size is asserted first because the lines below index the list, relying on it being in the
  // order of creation.
  ASSERT_EQ(instances.size(), 4u);
  EXPECT_TRUE(instances[0]->useFixedUpdate && !instances[0]->useUpdate);
  EXPECT_TRUE(instances[1]->useTimescaleInd && !instances[1]->useUpdate);
  EXPECT_TRUE(instances[2]->useUpdate);
  EXPECT_TRUE(instances[3]->useLateUpdate && !instances[3]->useUpdate);

  // Two physics steps a frame. Frame 1 starts the tweens (physics steps come
  // before Start); in frame 2 the first physics step sees the delay pass and
  // the second writes.
  engine.Step(0.125f);
  EXPECT_EQ(X(byFixed), 0);
  engine.Step(0.125f);
  // The second physics step of frame 2 stands at 0.25 s, half of the duration, so 8 * 0.5 = 4.
  EXPECT_EQ(X(byFixed), 4);
  EXPECT_EQ(fixedWrites, 1);
  engine.Step(0.125f);
  EXPECT_EQ(X(byFixed), 6);
  // One write in frame 2 and two in frame 3, at 0.3125 s and 0.375 s.
  EXPECT_EQ(fixedWrites, 3);
  EXPECT_EQ(X(byReal), 6);
  EXPECT_EQ(X(byGame), 6);
  EXPECT_EQ(X(late), 6);

  engine::Time::timeScale = 0;  // the game pauses; only the real-time tween goes on
  engine.Step(0.125f);
  // The fourth frame brings real time to 0.5 s, the full duration, while the other three clocks
  // stand still at 0.375 s.
  EXPECT_EQ(X(byReal), 8);
  EXPECT_EQ(X(byGame), 6);
  EXPECT_EQ(X(late), 6);
  EXPECT_EQ(X(byFixed), 6);
}

TEST(DovurIvere, NothingToDoStartsNothing) {
  Counts c;
  Engine engine;
  engine::LogCapture log;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(nullptr, 1.0f, Counted(c).Property(NTPropType::transformLocalScale, Vector3{2, 2, 2}));
  // A typed null pointer in place of a builder.
  DovurIvere::Create(target, 1.0f, static_cast<const DovurIvereParams*>(nullptr));
  auto* gone = GameObject::Create("gone");
  engine::Destroy(gone);
  // Destroy has been called but no step has run since. Such an object already counts as a missing
  // target.
  DovurIvere::Create(gone, 1.0f, Counted(c).Property(NTPropType::transformLocalScale, Vector3{2, 2, 2}));
  // Checked before the call below, which does log a warning.
  EXPECT_EQ(log.Entries().size(), 0u) << "a missing target or missing parameters are not reported";

  DovurIvere::Create(target, 1.0f, Counted(c));  // no property
  EXPECT_TRUE(log.Contains("no property to animate", engine::LogLevel::Warning));
  // OnStart runs inside Create, so a tween that had been started by mistake would already have
  // been counted here.
  EXPECT_EQ(c.start, 0);
  EXPECT_EQ(TweenCount(), 0);
  for (int i = 0; i < 10; ++i) engine.Step(0.125f);
  EXPECT_EQ(c.update + c.endCycle + c.finish, 0);
}

TEST(DovurIvere, StartValuesThatCannotBeReadAreErrorsAndStartNothing) {
  Counts c;
  Engine engine;
  engine::LogCapture log;
  auto* plain = GameObject::Create("plain");
  // The object was made with Create and not CreateUI, so it has no rectangle from which a start
  // value could be read.
  DovurIvere::Create(plain, 1.0f, Counted(c).Property(NTPropType::rectAnchoredPosition, Vector2{5, 0}));
  EXPECT_TRUE(log.Contains("no UI rectangle", engine::LogLevel::Error));
  DovurIvere::Create(plain, 1.0f, Counted(c).Property(NTPropType::uiTextColor, engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(log.Contains("no UI text", engine::LogLevel::Error));
  // The start values are read before the start callbacks run, so a failed read leaves OnStart
  // uncalled.
  EXPECT_EQ(c.start, 0);
  engine.Step(0.125f);
  EXPECT_EQ(TweenCount(), 0);
}

TEST(DovurIvere, AnEndValueOfTheWrongKindEndsTheTweenAtItsFirstWrite) {
  Counts c;
  Engine engine;
  engine::LogCapture log;
  auto* target = GameObject::Create("target");
  // A Vector2 is given for a property that needs a Vector3. Create accepts it, and the mismatch
  // comes to light only when a value is written.
  DovurIvere::Create(target, 1.0f, Counted(c).Property(NTPropType::transformLocalPosition, Vector2{5, 0}));
  engine.Step(0.125f);
  // The first step only sees the delay pass and writes nothing, so there is nothing to report yet.
  EXPECT_FALSE(log.Contains("transformLocalPosition"));
  engine.Step(0.125f);
  EXPECT_TRUE(log.Contains("transformLocalPosition needs Vector3", engine::LogLevel::Error));
  EXPECT_EQ(TweenCount(), 0);
  // The failing step counts neither as an update nor as a finish, and the tween's object is
  // removed without a finish callback.
  EXPECT_EQ(c.update + c.finish, 0);
  EXPECT_EQ(X(target), 0);
}

TEST(DovurIvere, AnchoredPositionOfAUIElement) {
  Engine engine;
  auto* holder = GameObject::CreateUI("holder");
  // Both axes start away from zero, so the result depends on the start being read: x travels -400
  // and y travels -40.
  holder->rectTransform()->SetAnchoredPosition({100, 40});
  DovurIvere::Create(
      holder, 0.5f,
      DovurIvereParams::New().Property(NTPropType::rectAnchoredPosition, Vector2{-300, 0}).Ease(E::ExpoEaseOut));
  engine.Step(0.125f);
  engine.Step(0.125f);
  // Taken a quarter of a second in, which is half of the duration. ExpoEaseOut(0.5) is 0.96875, so
  // x is 100 - 387.5 = -287.5 and y is 40 - 38.75 = 1.25.
  const Vector2 quarter = holder->rectTransform()->anchoredPosition();
  EXPECT_NEAR(quarter.x, 100 - 400 * DovurIvere::ExpoEaseOut(0.5f), 1e-3);
  EXPECT_NEAR(quarter.y, 40 - 40 * DovurIvere::ExpoEaseOut(0.5f), 1e-3);
  for (int i = 0; i < 2; ++i) engine.Step(0.125f);
  EXPECT_EQ(holder->rectTransform()->anchoredPosition(), (Vector2{-300, 0}));
}

TEST(DovurIvere, ACallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
  int finished = 0;
  Engine engine;
  engine::LogCapture log;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(target, 0.5f,
                     DovurIvereParams::New()
                         .OnUpdate([] { throw std::runtime_error("broken update"); })
                         .OnFinish([&] { ++finished; })
                         .Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  // The callback throws in steps 2 and 3, and step 4 still finishes the tween.
  for (int i = 0; i < 5; ++i) engine.Step(0.125f);
  EXPECT_TRUE(log.Contains("broken update", engine::LogLevel::Error));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(X(target), 8);
}

TEST(DovurIvere, ANewContainerAfterTheOldOneWentWithItsScene) {
  Engine engine;
  auto* target = GameObject::Create("target");
  // The target has to survive the change of scene, because the second Create below uses it again.
  target->dontDestroyOnLoad = true;
  engine.RegisterScene("next", [] {});
  // Ten seconds, so this tween is still running when its scene ends.
  DovurIvere::Create(target, 10.0f,
                     DovurIvereParams::New().Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  ASSERT_TRUE(DovurIvere::container);
  engine.LoadScene("next");
  engine.Step(0.125f);
  // The handle turns false by itself once the object is gone, and that is how the next Create
  // knows to make a new container.
  EXPECT_FALSE(DovurIvere::container) << "the container and its tweens ended with the scene";
  DovurIvere::Create(target, 10.0f,
                     DovurIvereParams::New().Property(NTPropType::transformLocalPosition, Vector3{8, 0, 0}));
  ASSERT_TRUE(DovurIvere::container);
  // Only the new tween is there, so the old one was not carried over.
  EXPECT_EQ(TweenCount(), 1);
}

TEST(DovurIvere, TheRunningTweenShowsInTheRegistry) {
  Engine engine;
  auto* target = GameObject::Create("target");
  DovurIvere::Create(
      target, 2.0f,
      DovurIvereParams::New().Id(3).Delay(0.5f).Property(NTPropType::transformLocalScale, Vector3{2, 2, 2}));
  // The tween's object exists as soon as Create returns, so no step is needed before looking it
  // up.
  DovurIvereInstance* tween = OnlyTween();
  ASSERT_NE(tween, nullptr);
  const engine::ComponentType* type = engine::TypeRegistry::Instance().FindFor(*tween);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "DovurIvereInstance");
  engine::FieldContext ctx;
  // References to objects are written as paths, and the context supplies the function that finds
  // the path. Something that is not a GameObject is written as "?".
  ctx.pathOf = [](const engine::Object* o) {
    auto* go = dynamic_cast<const GameObject*>(o);
    return go ? go->Path() : std::string("?");
  };
  const engine::FieldInfo* params = type->FindField("_parameters");
  ASSERT_NE(params, nullptr);
  const nlohmann::json written = params->write(*tween, ctx);
  EXPECT_EQ(written["id"], "DovurIvere Object 3");
  // 0.5 is exact in float and double alike, so the comparison needs no tolerance.
  EXPECT_EQ(written["delay"], 0.5);
  // Properties are written as their numeric enum values, in the same order as the end values in
  // propertyValue.
  EXPECT_EQ(written["property"], nlohmann::json::array({2}));
  EXPECT_EQ(written["propertyValue"], nlohmann::json::parse("[[2.0, 2.0, 2.0]]"));
  EXPECT_EQ(type->FindField("_targetObject")->write(*tween, ctx), "target");
  // The scale the target had when Create read it, already present although no step has run.
  EXPECT_EQ(type->FindField("startingValue")->write(*tween, ctx), nlohmann::json::parse("[[1.0, 1.0, 1.0]]"));
}

}  // namespace
