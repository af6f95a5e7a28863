// The balloons of the pack grid on a fixed step: the first opening, the
// timed close, closing and opening again, no opening while a shaker lives
// or the mix is held, none after the mix's tap; and the wind.
#include "packs/PackBalloon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "packs/PackGridSupport.h"

using namespace lw;

namespace {

using testsupport::PackGridTest;

class PackBalloonTest : public PackGridTest {
 protected:
  ThemePackGridElement* Animals() const { return Element("animals"); }
  // Opening and closing scale the anchor; a y scale of 0 is a closed balloon.
  static float Scale(const PackBalloon& b) { return b.baloonAnchor->transform()->localScale().y; }
};

// SetUp has already run a step, which may have come off the countdown, so the lower bound adds
// kStep back before comparing with 0.5. The two waits lie on either side of the range: at 0.45 s
// even the shortest countdown is still running, at 0.75 s even the longest, 0.7 s, is over.
TEST_F(PackBalloonTest, ABalloonOpensByItselfHalfASecondOrSoAfterTheGridIsBuilt) {
  PackBalloon* balloon = Animals();
  const float first = balloon->baloonRandomCooldown;
  EXPECT_GE(first + testsupport::kStep, 0.5f);
  EXPECT_LE(first, 0.7f);
  EXPECT_EQ(balloon->baloonState, 0);
  EXPECT_EQ(Scale(*balloon), 0) << "closed at Init";
  Seconds(0.45f);
  EXPECT_EQ(balloon->baloonStatetarget, 0);
  Seconds(0.3f);
  EXPECT_EQ(balloon->baloonStatetarget, 1);
  EXPECT_EQ(balloon->baloonCooldown, PackBalloon::kForever) << "open until closed";
  // The target flips at once, while baloonState reaches 1 when the opening animation is done,
  // hence this extra wait before the state and the final scale are read.
  Seconds(0.5f);
  EXPECT_EQ(balloon->baloonState, 1);
  EXPECT_FLOAT_EQ(Scale(*balloon), balloon->baloonAnim.Evaluate(1));
  for (PackBalloon* other : {static_cast<PackBalloon*>(Element("food")), static_cast<PackBalloon*>(Mix())})
    EXPECT_EQ(other->baloonState, 1);
}

TEST_F(PackBalloonTest, ClosedByHandItOpensAgainAsSoonAsItIsFullyClosed) {
  PackBalloon* balloon = Animals();
  Seconds(1.5f);
  balloon->HideBaloon();
  bool closed = false;
  // The loop stops on the very step that finds the balloon closed. After a fixed wait it could
  // already be opening again, and the closed state would be missed. Sixty steps are the limit, so
  // a balloon that never closes fails the assertion below instead of hanging the test.
  for (int i = 0; i < 60 && !closed; ++i) {
    Step();
    closed = balloon->baloonState == 0;
  }
  ASSERT_TRUE(closed);
  Step();
  EXPECT_EQ(balloon->baloonStatetarget, 1) << "the countdown ran out long ago";
}

TEST_F(PackBalloonTest, ShownForAWhileItClosesByItselfThenOpensAgain) {
  PackBalloon* balloon = Animals();
  Seconds(1.5f);
  // The balloon is already open with no end set; this call gives it one. The target is still 1
  // after 0.45 s and is 0 after 0.55 s, when the cooldown reads -1. The 0.6 s that follow leave
  // time to close fully and start opening again.
  balloon->ShowBaloon(0.5f);
  Seconds(0.45f);
  EXPECT_EQ(balloon->baloonStatetarget, 1);
  Seconds(0.1f);
  EXPECT_EQ(balloon->baloonStatetarget, 0);
  EXPECT_EQ(balloon->baloonCooldown, -1);
  Seconds(0.6f);
  EXPECT_EQ(balloon->baloonStatetarget, 1);
}

TEST_F(PackBalloonTest, AShakerKeepsTheElementsBalloonShutUntilItGoes) {
  Seconds(1.5f);
  ThemePackGridElement* animals = Animals();
  RectShake* shaker = RectShake::Create(animals->packAsset.Get(), 1, 20);
  ASSERT_TRUE(shaker);
  EXPECT_EQ(animals->shake.Get(), shaker);
  // No step has run since Create, so the shaker itself turns the balloon's target to closed,
  // without waiting for an update.
  EXPECT_EQ(animals->baloonStatetarget, 0);
  Seconds(2);
  EXPECT_EQ(animals->baloonState, 0) << "no opening while the shaker lives";
  engine::Destroy(shaker);
  Seconds(0.1f);
  EXPECT_EQ(animals->baloonStatetarget, 1);
}

TEST_F(PackBalloonTest, NoBalloonOpensWhileTheMixIsHeldAndAllDoAfterTheRelease) {
  // The press comes one step after the grid is built, before the shortest first countdown can end,
  // so no balloon has opened yet.
  Press(MixButton());
  EXPECT_TRUE(Mix()->shake);
  Seconds(2);
  for (PackBalloon* b : {static_cast<PackBalloon*>(Animals()), static_cast<PackBalloon*>(Element("food")),
                         static_cast<PackBalloon*>(Mix())})
    EXPECT_EQ(b->baloonState, 0);
  // Let go away from the mix: a release, not a tap.
  engine::Input::InjectTouchMove(0, {10, 10});
  Step();
  engine::Input::InjectTouchUp(0, {10, 10});
  Step();
  EXPECT_FALSE(Mix()->shake);
  EXPECT_FALSE(Mix()->blend);
  Seconds(0.8f);  // the first countdowns only run while a balloon may open
  for (PackBalloon* b : {static_cast<PackBalloon*>(Animals()), static_cast<PackBalloon*>(Element("food")),
                         static_cast<PackBalloon*>(Mix())})
    EXPECT_EQ(b->baloonStatetarget, 1);
}

TEST_F(PackBalloonTest, AfterTheMixsTapNoBalloonOpensAgain) {
  Seconds(1.5f);
  Tap(MixButton());
  for (PackBalloon* b : {static_cast<PackBalloon*>(Animals()), static_cast<PackBalloon*>(Element("food")),
                         static_cast<PackBalloon*>(Mix())}) {
    // The tap closes the balloons and also sets their countdown to kForever. Closing alone would
    // not be enough, since a closed balloon opens again once its countdown is over.
    EXPECT_EQ(b->baloonStatetarget, 0);
    EXPECT_EQ(b->baloonRandomCooldown, PackBalloon::kForever);
  }
  Seconds(1.4f);
  for (PackBalloon* b : {static_cast<PackBalloon*>(Animals()), static_cast<PackBalloon*>(Mix())})
    EXPECT_EQ(b->baloonState, 0);
}

TEST_F(PackBalloonTest, TheWindLiftsTheBalloonAboveWhereItStarted) {
  PackBalloon* balloon = Animals();
  // The bounds in the loop would also hold for a balloon that never moves, so the highest lift is
  // kept and must end above 0. The x position is compared exactly because the wind acts on y
  // alone.
  float highest = 0;
  for (int i = 0; i < 600; ++i) {
    Step();
    const float lift = balloon->baloonAnchor->rectTransform()->anchoredPosition().y - balloon->baloonAnchStartPos.y;
    EXPECT_GE(lift, 0);
    EXPECT_LE(lift, PackBalloon::kWindLift);
    highest = std::max(highest, lift);
    EXPECT_EQ(balloon->baloonAnchor->rectTransform()->anchoredPosition().x, balloon->baloonAnchStartPos.x);
  }
  EXPECT_GT(highest, 0) << "ten seconds of wind move it at least once";
}

struct WindCase {
  float noise, wind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindCase.
void PrintTo(const WindCase& c, std::ostream* os) { *os << "noise " << c.noise; }

class WindTest : public ::testing::TestWithParam<WindCase> {};

TEST_P(WindTest, OnlyNoiseAboveSixTenthsLiftsTheBalloon) {
  EXPECT_NEAR(PackBalloon::WindFromNoise(GetParam().noise), GetParam().wind, 1e-6f);
}

// The expected values follow ((noise - 0.6) / 0.4) squared: 0.8 gives 0.5 squared, 0.25; 0.9 gives
// 0.75 squared, 0.5625; 1 gives 1. The case at 0.6 itself pins the edge, which still gives no
// wind.
INSTANTIATE_TEST_SUITE_P(Noise, WindTest,
                         ::testing::Values(WindCase{0, 0}, WindCase{0.3f, 0}, WindCase{0.6f, 0}, WindCase{0.8f, 0.25f},
                                           WindCase{0.9f, 0.5625f}, WindCase{1, 1}));

}  // namespace
