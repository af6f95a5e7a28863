// The one-use popper on a fixed step: pop in and out, stretch, move, turn,
// shake, the shared end action, and a fade that cannot run.
#include "tween/ObjectPopper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/ActionList.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"

using namespace lw;

using engine::Engine;
using engine::GameObject;
using engine::Vector3;

namespace {

float ScaleX(GameObject* o) { return o->transform()->localScale().x; }

TEST(ObjectPopper, PopInPassesAboutOnePointOneAndEndsExactlyAtItsSize) {
  int ended = 0;
  Engine engine;
  auto* card = GameObject::CreateUI("card");
  auto* popper = card->AddComponent<ObjectPopper>();
  popper->StartPop(true, 0.3f, 1.0f, [&] { ++ended; });
  EXPECT_EQ(ScaleX(card), 0) << "the start size is written at once";
  float highest = 0;
  int frames = 0;
  // The popper removes itself when it is done, so its absence is the sign of the end. The
  // component is looked up afresh each time, as a pointer kept from before would dangle, and the
  // limit of 100 keeps a popper that never ends from hanging the test.
  while (card->GetComponent<ObjectPopper>() && frames < 100) {
    engine.Step(0.01f);
    highest = std::max(highest, ScaleX(card));
    ++frames;
  }
  EXPECT_NEAR(highest, 1.1f, 0.01f);
  EXPECT_EQ(card->transform()->localScale(), Vector3::one());
  EXPECT_EQ(ended, 1);
  // Thirty steps of 0.01 s make up the duration and one more goes past it. 0.01 has no exact
  // binary form, so the sum may cross the end one step earlier or later.
  EXPECT_NEAR(frames, 31, 1);
}

TEST(ObjectPopper, PopOutSwellsFirstAndEndsAtZero) {
  Engine engine;
  auto* card = GameObject::CreateUI("card");
  auto* popper = card->AddComponent<ObjectPopper>();
  popper->StartPop(false, 0.3f, 2.0f);
  EXPECT_EQ(ScaleX(card), 2);
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    engine.Step(0.01f);
    highest = std::max(highest, ScaleX(card));
  }
  // The swelling scales with the size given: about a tenth on top of 2 would be 2.2, and the limit
  // leaves a margin below that.
  EXPECT_GT(highest, 2.1f);
  EXPECT_EQ(card->transform()->localScale(), Vector3::zero());
  EXPECT_EQ(card->GetComponent<ObjectPopper>(), nullptr);
}

TEST(ObjectPopper, OneEndActionAfterTheLongestOfSeveral) {
  int ended = 0;
  Engine engine;
  auto* card = GameObject::CreateUI("card");
  auto* popper = card->AddComponent<ObjectPopper>();
  // The end action comes with the shortest of the three effects, yet it may run only after the
  // turn, which takes 0.5 s.
  popper->StartPop(true, 0.2f, 1.0f, [&] { ++ended; });
  popper->StartMove({0, 0}, {100, 50}, nullptr, 0.3f);
  popper->StartTurning(-1, 0.5f);
  EXPECT_EQ(card->transform()->localPosition(), Vector3::zero()) << "a move writes nothing before the next step";

  // 0.21 s, one step beyond the pop's 0.2 s to allow for rounding, while the move and the turn are
  // still going.
  for (int i = 0; i < 21; ++i) engine.Step(0.01f);
  EXPECT_EQ(card->transform()->localScale(), Vector3::one()) << "the pop is over";
  EXPECT_EQ(ended, 0);
  ASSERT_NE(card->GetComponent<ObjectPopper>(), nullptr);

  int frames = 0;
  while (card->GetComponent<ObjectPopper>() && frames < 200) {
    engine.Step(0.01f);
    ++frames;
  }
  EXPECT_EQ(ended, 1);
  const Vector3 p = card->transform()->localPosition();
  // The move need not land exactly on its end, hence a tolerance, unlike the scale of the pop
  // above.
  EXPECT_NEAR(p.x, 100, 0.1f);
  EXPECT_NEAR(p.y, 50, 0.05f);
  // One whole turn, ending within a fraction of a degree of where it began.
  EXPECT_LT(engine::Quaternion::Angle(engine::Quaternion::identity(), card->transform()->localRotation()), 0.5f);
  // The action must not run a second time after the popper has gone.
  for (int i = 0; i < 20; ++i) engine.Step(0.01f);
  EXPECT_EQ(ended, 1);
}

TEST(ObjectPopper, ALaterEndActionReplacesTheEarlierOneAndNoneKeepsIt) {
  int first = 0, second = 0;
  Engine engine;
  auto* kept = GameObject::CreateUI("kept");
  auto* a = kept->AddComponent<ObjectPopper>();
  a->StartPop(true, 0.1f, 1.0f, [&] { ++first; });
  a->StartTurning(1, 0.1f);
  auto* replaced = GameObject::CreateUI("replaced");
  auto* b = replaced->AddComponent<ObjectPopper>();
  // Adding 10 makes the two cards tell themselves apart in one counter: first ends as 1 if this
  // action was replaced, and as 11 if it ran after all.
  b->StartPop(true, 0.1f, 1.0f, [&] { first += 10; });
  b->StartTurning(1, 0.1f, [&] { ++second; });
  for (int i = 0; i < 30; ++i) engine.Step(0.01f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(ObjectPopper, StretchFollowsExpoAndEndsJustPastItsEnd) {
  Engine engine;
  auto* card = GameObject::CreateUI("card");
  auto* popper = card->AddComponent<ObjectPopper>();
  popper->StartStrech({1, 1, 1}, {2, 3, 1}, nullptr, 0.25f);
  engine.Step(0.125f);
  // The first step already writes, at 0.125 / 0.25 = 0.5 of the way. The x size grows from 1 to 2,
  // so it stands at 1.96875.
  EXPECT_NEAR(ScaleX(card), 1 + 0.96875f, 1e-5) << "ExpoEaseOut(0.5)";
  for (int i = 0; i < 3; ++i) engine.Step(0.125f);
  EXPECT_EQ(card->GetComponent<ObjectPopper>(), nullptr);
  EXPECT_NEAR(card->transform()->localScale().y, 3, 0.002f);
}

TEST(ObjectPopper, ShakeStaysWithinItsRadiusAndComesBackToRest) {
  Engine engine;
  // A fixed seed makes the shake the same in each run, so the lower limit on the distance cannot
  // fail by chance.
  engine::Random::InitState(7);
  auto* card = GameObject::CreateUI("card");
  card->transform()->SetLocalPosition({10, 20, 0});
  auto* popper = card->AddComponent<ObjectPopper>();
  popper->StartShake(5, 0.2f);
  float farthest = 0;
  // 19 steps stop just short of the 0.2 s duration, so only positions from the running shake are
  // measured.
  for (int i = 0; i < 19; ++i) {
    engine.Step(0.01f);
    farthest = std::max(farthest, Vector3::Distance(card->transform()->localPosition(), {10, 20, 0}));
  }
  EXPECT_GT(farthest, 1.0f);
  EXPECT_LE(farthest, 5.0f);
  for (int i = 0; i < 5; ++i) engine.Step(0.01f);
  // Exactly the position from before the shake, so the offsets do not add up.
  EXPECT_EQ(card->transform()->localPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(card->GetComponent<ObjectPopper>(), nullptr);
}

TEST(ObjectPopper, FadeOutSetsTheGroupAlphaFromTheClock) {
  int ended = 0;
  Engine engine;
  auto* screen = GameObject::CreateUI("screen");
  auto* group = screen->AddComponent<engine::CanvasGroup>();
  group->alpha = 0.3f;  // whatever it was: a fade out runs from 1 to 0
  auto* popper = screen->AddComponent<ObjectPopper>();
  popper->StartUIFadeAlpha(false, 0.2f, [&] { ++ended; });
  engine.Step(0.05f);
  // 0.05 of 0.2 s is a quarter, and 1 - 0.25 = 0.75, whatever alpha was set before.
  EXPECT_NEAR(group->alpha, 0.75f, 1e-5);
  engine.Step(0.05f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-5);
  for (int i = 0; i < 3; ++i) engine.Step(0.05f);
  EXPECT_EQ(ended, 1);
  // The tolerance is a little more than one step's worth of alpha. If the last write comes at 0.25
  // s, the fraction is 1.25 and alpha is 1 - 1.25 = -0.25.
  EXPECT_NEAR(group->alpha, 0.0f, 0.26f) << "the last step lands just past the end";
  EXPECT_LT(group->alpha, 0.0f) << "its fraction was just past 1";
  EXPECT_EQ(screen->GetComponent<ObjectPopper>(), nullptr);

  auto* shown = GameObject::CreateUI("shown");
  auto* showGroup = shown->AddComponent<engine::CanvasGroup>();
  shown->AddComponent<ObjectPopper>()->StartUIFadeAlpha(true, 0.2f);
  engine.Step(0.05f);
  EXPECT_NEAR(showGroup->alpha, 0.25f, 1e-5);
}

TEST(ObjectPopper, FadeWithoutAGroupAlphaLogsAndStaysIdle) {
  int ended = 0;
  Engine engine;
  engine::LogCapture log;
  auto* screen = GameObject::CreateUI("screen");
  auto* popper = screen->AddComponent<ObjectPopper>();
  popper->StartUIFadeAlpha(false, 0.2f, [&] { ++ended; });
  EXPECT_TRUE(log.Contains("Need Canvas Group Component to fade."));
  EXPECT_FALSE(popper->callbackEnd) << "the end action given is not stored either";
  EXPECT_FALSE(popper->_Timer);
  // Five times the fade's duration, so an end that was only delayed would have come by now.
  for (int i = 0; i < 100; ++i) engine.Step(0.01f);
  EXPECT_EQ(ended, 0);
  EXPECT_NE(screen->GetComponent<ObjectPopper>(), nullptr) << "it never ends by itself";
}

TEST(ObjectPopper, StartsFromATemplateActionList) {
  Engine engine;
  auto* card = GameObject::CreateUI("card");
  auto* popper = card->AddComponent<ObjectPopper>();
  engine::ActionList actions;
  // Arguments are given as JSON and matched to the method's parameters. The trailing end action is
  // left out.
  actions.AddCall(popper, "StartPop", nlohmann::json::array({true, 0.1, 2}));
  // Each vector is an array of three numbers. The time follows them directly, although a call from
  // C++ passes the end action between the end size and the time.
  actions.AddCall(popper, "StartStrech", nlohmann::json::parse("[[1, 1, 1], [3, 3, 1], 0.1]"));
  actions.Invoke();
  // Invoke starts the effects at once, so the fields can be read without taking a step.
  EXPECT_TRUE(popper->_playPoP);
  EXPECT_EQ(popper->_ScaleFactor, 2);
  EXPECT_TRUE(popper->_playStrech);
  EXPECT_EQ(popper->_endSize, (Vector3{3, 3, 1}));
}

}  // namespace
