// The dimmer: its level over time, the split between its two sets, the fresh
// rotation, and the screen it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "UiFrameworkSupport.h"
#include "engine/render/Sprite.h"
#include "engine/resources/LoadingThread.h"
#include "engine/resources/ResourceStore.h"
#include "engine/ui/Image.h"

namespace {

// Checks the dimmer in two layers: a table for the split arithmetic, which needs no scene, and
// scene tests that call Dim and Undim, let time pass with Seconds and read the result back. Each
// table row holds a level, a split and the alphas expected for the first and second set. In the
// scene, one level between 0 and 1 drives the alphas of both sets, whether their objects are
// active, and whether the current screen is. The dimmer comes from the scene, so StartScene goes
// first.
struct SplitCase {
  float amount, split, a1, a2;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; without it a failing case is printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << "level " << c.amount << " at split " << c.split; }

class DimmerSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DimmerSplitTest, TheFirstSetFillsUpToTheSplitAndTheSecondOverTheRest) {
  const SplitCase c = GetParam();
  // Starts outside the alpha range, so an output that is never written fails the comparison.
  float a1 = -1, a2 = -1;
  ScreenDimmer::SplitLevels(c.amount, c.split, a1, a2);
  EXPECT_NEAR(a1, c.a1, 1e-6) << c.amount << " at split " << c.split;
  EXPECT_NEAR(a2, c.a2, 1e-6) << c.amount << " at split " << c.split;
}

// The first alpha is the level divided by the split, at most 1; the second is what lies above the
// split, divided by the rest. Level 0.625 at split 0.25 gives 1 and 0.375 / 0.75 = 0.5. The last
// two rows cover splits 0 and 1, where one of those divisions would be by zero.
INSTANTIATE_TEST_SUITE_P(Levels, DimmerSplitTest,
                         ::testing::Values(SplitCase{0, 0.5f, 0, 0}, SplitCase{0.25f, 0.5f, 0.5f, 0},
                                           SplitCase{0.5f, 0.5f, 1, 0}, SplitCase{0.75f, 0.5f, 1, 0.5f},
                                           SplitCase{1, 0.5f, 1, 1},
                                           // Other splits keep both sets' ranges whole.
                                           SplitCase{0.25f, 0.25f, 1, 0}, SplitCase{1, 0.25f, 1, 1},
                                           SplitCase{0.625f, 0.25f, 1, 0.5f}, SplitCase{0.8f, 0.8f, 1, 0},
                                           SplitCase{1, 0.8f, 1, 1},
                                           // A split at an end leaves one set alone.
                                           SplitCase{0.5f, 0, 1, 0.5f}, SplitCase{1, 1, 1, 0}));

class ScreenDimmerTest : public testsupport::UiFrameworkTest {
 protected:
  engine::Image* Shade() const { return dimmer()->firstSet.at(0).Get(); }
  engine::Image* Rays() const { return dimmer()->secondSet.at(0).Get(); }
};

TEST_F(ScreenDimmerTest, ItStartsClearWithBothSetsOff) {
  StartScene();
  ASSERT_TRUE(dimmer());
  EXPECT_EQ(dimmer()->childObject.Get(), Shade()->gameObject()) << "its first child";
  EXPECT_FLOAT_EQ(dimmer()->current, 0);
  EXPECT_FALSE(dimmer()->dim());
  EXPECT_FALSE(Shade()->gameObject()->activeSelf());
  EXPECT_FALSE(Rays()->gameObject()->activeSelf());
}

TEST_F(ScreenDimmerTest, ADimRisesOverThreeTimesItsTimeAndSetsTheAlphas) {
  StartScene();
  const engine::Color shade = Shade()->color;
  // A time of 0.2 makes a rise of 0.6 seconds, so 0.15 seconds reach a quarter and 0.45 seconds
  // three quarters.
  dimmer()->Dim(0.2f);
  EXPECT_TRUE(dimmer()->dim());
  EXPECT_FLOAT_EQ(dimmer()->duration, 0.6f);
  Seconds(0.15f);
  EXPECT_NEAR(dimmer()->current, 0.25f, 0.03f);
  EXPECT_TRUE(Shade()->gameObject()->activeSelf());
  // Compared with the level actually reached, not the ideal 0.25, so the tolerance can be far
  // tighter than the one for timing.
  EXPECT_NEAR(Shade()->color.a, dimmer()->current / 0.5f, 1e-5);
  EXPECT_EQ(Shade()->color.r, shade.r) << "only the alpha follows the level";
  EXPECT_FALSE(Rays()->gameObject()->activeSelf());
  Seconds(0.3f);
  EXPECT_NEAR(dimmer()->current, 0.75f, 0.03f);
  EXPECT_FLOAT_EQ(Shade()->color.a, 1);
  EXPECT_NEAR(Rays()->color.a, dimmer()->current * 2 - 1, 1e-5);
  // 0.65 seconds in all, past the end of the rise, so the level must stop at exactly 1.
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(dimmer()->current, 1);
  EXPECT_FLOAT_EQ(Rays()->color.a, 1);
}

TEST_F(ScreenDimmerTest, TimeZeroAppliesAtOnce) {
  StartScene();
  // No time passes in this test, so the level and the screen's active state must change within the
  // calls themselves.
  dimmer()->Dim(0);
  EXPECT_FLOAT_EQ(dimmer()->current, 1);
  EXPECT_FALSE(manager->currentScreen->gameObject()->activeSelf());
  dimmer()->Undim(0);
  EXPECT_FLOAT_EQ(dimmer()->current, 0);
  EXPECT_TRUE(manager->currentScreen->gameObject()->activeSelf());
  EXPECT_FALSE(Shade()->gameObject()->activeSelf());
}

TEST_F(ScreenDimmerTest, OnlyADimFromClearTurnsTheRays) {
  StartScene();
  engine::Transform* rays = dimmer()->toRotate.at(0)->transform();
  dimmer()->Dim(0.2f);
  const float angle = rays->localEulerAngles().z;
  Seconds(0.2f);
  // The level is about a third here and falls to roughly 0.27, so the next Dim starts above clear.
  dimmer()->Undim(1);
  Seconds(0.2f);
  ASSERT_GT(dimmer()->current, 0);
  dimmer()->Dim(0.2f);  // from part way: the rays keep their angle
  EXPECT_FLOAT_EQ(rays->localEulerAngles().z, angle);
  // Back to clear, so that each Dim in the loop counts as a fresh one.
  dimmer()->Undim(0);
  bool turned = false;
  // A single draw could land close to the old angle, so up to five are tried and one clear change
  // is enough.
  for (int i = 0; i < 5 && !turned; ++i) {
    dimmer()->Dim(0);
    turned = std::abs(rays->localEulerAngles().z - angle) > 0.01f;
    dimmer()->Undim(0);
  }
  EXPECT_TRUE(turned) << "a fresh dim draws a new angle";
}

TEST_F(ScreenDimmerTest, AnUndimFromPartWayFallsFromWhereItIs) {
  StartScene();
  dimmer()->Dim(0.2f);
  Seconds(0.3f);
  const float level = dimmer()->current;
  ASSERT_NEAR(level, 0.5f, 0.05f);
  // Unlike Dim, Undim takes its time as given: after 0.25 of 0.5 seconds half the starting level
  // is left.
  dimmer()->Undim(0.5f);
  EXPECT_FLOAT_EQ(dimmer()->initial, level);
  Seconds(0.25f);
  EXPECT_NEAR(dimmer()->current, level / 2, 0.03f);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(dimmer()->current, 0);
}

// The rays' picture is let go once a dim has fallen back to clear (the
// store's share too) and is back, the same picture, when the next dim
// shows them; a dim that only falls part way keeps it.
TEST_F(ScreenDimmerTest, TheRaysPictureIsLetGoWhileClearAndBackForTheNextDim) {
  StartScene();
  // Stored with its extension but loaded without it, which is also the form the store lists and
  // the sprite keeps as its path.
  statics.resources.Put("Textures/rays.png", testsupport::ReadFile(testsupport::Fixture("render/scene-640x360.png")));
  engine::Sprite::RegisterLoader();
  Rays()->sprite = engine::ResourceStore::Load<engine::Sprite>("Textures/rays");
  ASSERT_TRUE(Rays()->sprite && !Rays()->sprite->missing());
  // A weak pointer watches the sprite without keeping it alive, so it can show that the last owner
  // let go.
  std::weak_ptr<engine::Sprite> first = Rays()->sprite;
  auto inStore = [] {
    const auto paths = engine::ResourceStore::LoadedPaths();
    return std::count(paths.begin(), paths.end(), "Textures/rays") > 0;
  };

  dimmer()->Dim(0.2f);
  Seconds(0.7f);
  dimmer()->Undim(0.4f);
  // A quarter of the fall: the level is near 0.75 and the rays are still needed.
  Seconds(0.1f);
  ASSERT_GT(dimmer()->current, 0);
  EXPECT_TRUE(Rays()->sprite) << "still dimmed part way";
  Seconds(0.4f);
  ASSERT_FLOAT_EQ(dimmer()->current, 0);
  EXPECT_FALSE(Rays()->sprite);
  EXPECT_FALSE(inStore());
  // Has to come before the check below, as the thread may still hold the sprite until it is
  // stopped.
  engine::LoadingThread::Stop();  // what was given back there is gone
  EXPECT_TRUE(first.expired());

  dimmer()->Dim(0.2f);
  // The level is about a third, under the split of 0.5, so the second set is still off although
  // the dim has begun.
  Seconds(0.2f);
  EXPECT_FALSE(Rays()->gameObject()->activeSelf()) << "not shown yet";
  Seconds(0.5f);
  ASSERT_TRUE(Rays()->sprite);
  // The first sprite object has expired, so the same picture is recognised by its path and width,
  // not by its pointer.
  EXPECT_EQ(Rays()->sprite->path, "Textures/rays");
  EXPECT_EQ(Rays()->sprite->width(), 640);
  EXPECT_FALSE(Rays()->sprite->missing());
  EXPECT_TRUE(Rays()->gameObject()->activeSelf());
}

}  // namespace
