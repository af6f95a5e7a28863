/*
 * Checks the single-precision easing curves of DovurIvere against numbers obtained independently
 * of them. A table of double values pins five points of each kind through the dispatcher Ease, and
 * a list of function pointers then ties Ease to the named functions on a finer grid, so the table
 * vouches for both ways in. Both lists are indexed by the numeric value of the ease type, so their
 * order has to follow the enum. The remaining tests look at what five points cannot show: exact
 * ends, peaks, arc joints and kinds outside the enum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tween/DovurIvere.h"

using namespace lw;

namespace {

using E = DovurIvere::EaseType;

// The type repeats the row's own index, so a row out of place is reported as such instead of being
// compared with the wrong curve.
struct EaseRow {
  E type;
  std::array<double, 5> at;  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Worked out separately from the curves' formulas in double precision; the
// curves run in single precision, hence the tolerance.
const EaseRow kTable[] = {
    {E::Linear, {0, 0.25, 0.5, 0.75, 1}},
    {E::ExpoEaseOut, {0, 0.823223305, 0.96875, 0.994475728, 1}},
    {E::ExpoEaseIn, {0, 0.00552427173, 0.03125, 0.176776695, 1}},
    {E::ExpoEaseInOut, {0, 0.015625, 0.5, 0.984375, 1}},
    {E::ExpoEaseOutIn, {0, 0.484375, 0.5, 0.515625, 1}},
    {E::CircEaseOut, {0, 0.661437828, 0.866025404, 0.968245837, 1}},
    {E::CircEaseIn, {0, 0.0317541634, 0.133974596, 0.338562172, 1}},
    {E::CircEaseInOut, {0, 0.0669872981, 0.5, 0.933012702, 1}},
    {E::CircEaseOutIn, {0, 0.433012702, 0.5, 0.566987298, 1}},
    {E::QuadEaseOut, {0, 0.4375, 0.75, 0.9375, 1}},
    {E::QuadEaseIn, {0, 0.0625, 0.25, 0.5625, 1}},
    {E::QuadEaseInOut, {0, 0.125, 0.5, 0.875, 1}},
    {E::QuadEaseOutIn, {0, 0.375, 0.5, 0.625, 1}},
    {E::SineEaseOut, {0, 0.382683432, 0.707106781, 0.923879533, 1}},
    {E::SineEaseIn, {0, 0.0761204675, 0.292893219, 0.617316568, 1}},
    {E::SineEaseInOut, {0, 0.146446609, 0.5, 0.853553391, 1}},
    {E::SineEaseOutIn, {0, 0.353553391, 0.5, 0.646446609, 1}},
    {E::CubicEaseOut, {0, 0.578125, 0.875, 0.984375, 1}},
    {E::CubicEaseIn, {0, 0.015625, 0.125, 0.421875, 1}},
    {E::CubicEaseInOut, {0, 0.0625, 0.5, 0.9375, 1}},
    {E::CubicEaseOutIn, {0, 0.4375, 0.5, 0.5625, 1}},
    {E::QuartEaseOut, {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {E::QuartEaseIn, {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {E::QuartEaseInOut, {0, 0.03125, 0.5, 0.96875, 1}},
    {E::QuartEaseOutIn, {0, 0.46875, 0.5, 0.53125, 1}},
    {E::QuintEaseOut, {0, 0.762695312, 0.96875, 0.999023438, 1}},
    {E::QuintEaseIn, {0, 0.0009765625, 0.03125, 0.237304688, 1}},
    {E::QuintEaseInOut, {0, 0.015625, 0.5, 0.984375, 1}},
    {E::QuintEaseOutIn, {0, 0.484375, 0.5, 0.515625, 1}},
    {E::ElasticEaseOut, {0, 0.911611652, 1.015625, 1.00552427, 1}},
    {E::ElasticEaseIn, {-0.00048828125, -0.00552427173, -0.015625, 0.0883883476, 1}},
    {E::ElasticEaseInOut, {8.47891493e-05, 0.0119694444, 0.5, 0.988030556, 1}},
    {E::ElasticEaseOutIn, {0, 0.5078125, 0.499755859, 0.4921875, 1}},
    {E::BounceEaseOut, {0, 0.47265625, 0.765625, 0.97265625, 1}},
    {E::BounceEaseIn, {0, 0.02734375, 0.234375, 0.52734375, 1}},
    {E::BounceEaseInOut, {0, 0.1171875, 0.5, 0.8828125, 1}},
    {E::BounceEaseOutIn, {0, 0.3828125, 0.5, 0.75, 1}},
    {E::BackEaseOut, {0, 0.817409688, 1.0876975, 1.06413656, 1}},
    {E::BackEaseIn, {0, -0.0641365625, -0.0876975, 0.182590312, 1}},
    {E::BackEaseInOut, {0, -0.0996818437, 0.5, 1.09968184, 1}},
    {E::BackEaseOutIn, {0, 0.25, 0.5, 0.45615125, 1}},
};

// Binary fractions, which a float holds exactly, so each curve is evaluated at the very t its
// table value was worked out for. Index i here belongs to at[i] in a row.
constexpr float kTimes[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
// Neighbouring floats just above 1 lie about 1.2e-7 apart, so this leaves room for some sixteen
// such steps of rounding.
constexpr double kTolerance = 2e-6;

TEST(DovurIvereEase, EveryKindMatchesItsCurveAtFivePoints) {
  // This must stop the test rather than just report, because the loop below reads 41 rows and
  // would run past the end of a shorter table.
  ASSERT_EQ(std::size(kTable), 41u);
  for (int kind = 0; kind < 41; ++kind) {
    const EaseRow& row = kTable[kind];
    ASSERT_EQ(static_cast<int>(row.type), kind) << "the table follows the kinds' values";
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(DovurIvere::Ease(row.type, kTimes[i]), row.at[i], kTolerance)
          << "kind " << kind << " at t = " << kTimes[i];
  }
}

TEST(DovurIvereEase, NamedCurvesGiveTheSameAsEase) {
  using F = float (*)(float);
  // The entry at index n has to be the curve of kind n. With the size fixed, an extra entry does
  // not compile, but a forgotten one leaves a null pointer at the end, which the loop would call.
  const F curves[41] = {
      DovurIvere::Linear,           DovurIvere::ExpoEaseOut,    DovurIvere::ExpoEaseIn,    DovurIvere::ExpoEaseInOut,
      DovurIvere::ExpoEaseOutIn,    DovurIvere::CircEaseOut,    DovurIvere::CircEaseIn,    DovurIvere::CircEaseInOut,
      DovurIvere::CircEaseOutIn,    DovurIvere::QuadEaseOut,    DovurIvere::QuadEaseIn,    DovurIvere::QuadEaseInOut,
      DovurIvere::QuadEaseOutIn,    DovurIvere::SineEaseOut,    DovurIvere::SineEaseIn,    DovurIvere::SineEaseInOut,
      DovurIvere::SineEaseOutIn,    DovurIvere::CubicEaseOut,   DovurIvere::CubicEaseIn,   DovurIvere::CubicEaseInOut,
      DovurIvere::CubicEaseOutIn,   DovurIvere::QuartEaseOut,   DovurIvere::QuartEaseIn,   DovurIvere::QuartEaseInOut,
      DovurIvere::QuartEaseOutIn,   DovurIvere::QuintEaseOut,   DovurIvere::QuintEaseIn,   DovurIvere::QuintEaseInOut,
      DovurIvere::QuintEaseOutIn,   DovurIvere::ElasticEaseOut, DovurIvere::ElasticEaseIn, DovurIvere::ElasticEaseInOut,
      DovurIvere::ElasticEaseOutIn, DovurIvere::BounceEaseOut,  DovurIvere::BounceEaseIn,  DovurIvere::BounceEaseInOut,
      DovurIvere::BounceEaseOutIn,  DovurIvere::BackEaseOut,    DovurIvere::BackEaseIn,    DovurIvere::BackEaseInOut,
      DovurIvere::BackEaseOutIn,
  };
  for (int kind = 0; kind < 41; ++kind)
    for (int step = 0; step <= 20; ++step) {
      const float t = static_cast<float>(step) / 20.0f;
      // Both sides receive the same float, so the rounding in a t such as 1/20 cancels out and
      // exact equality can be asked for.
      EXPECT_EQ(DovurIvere::Ease(static_cast<E>(kind), t), curves[kind](t)) << "kind " << kind << " at t = " << t;
    }
}

TEST(DovurIvereEase, LinearAndUnknownKindsLeaveTheFractionAlone) {
  // 0 is Linear and 41 is the first value after the last kind; the others lie further outside on
  // both sides.
  for (const int kind : {0, 41, 42, -1, 1000}) {
    EXPECT_EQ(DovurIvere::Ease(static_cast<E>(kind), 0.3f), 0.3f) << kind;
    // A fraction above 1 comes back as it is, so this path does not clamp either.
    EXPECT_EQ(DovurIvere::Ease(static_cast<E>(kind), 1.7f), 1.7f) << kind;
  }
}

TEST(DovurIvereEase, ExactValuesWhereTheCurvesPromiseThem) {
  // The plain exponential misses its ends: 1 - 2^-10 is about 0.99902 at t = 1, and 2^-10 about
  // 0.00098 at t = 0. The exact ends matter because a tween's last value comes from them.
  EXPECT_EQ(DovurIvere::ExpoEaseOut(1.0f), 1.0f);
  EXPECT_EQ(DovurIvere::ExpoEaseIn(0.0f), 0.0f);
  EXPECT_EQ(DovurIvere::ExpoEaseInOut(0.0f), 0.0f);
  EXPECT_EQ(DovurIvere::ExpoEaseInOut(1.0f), 1.0f);
  EXPECT_EQ(DovurIvere::ExpoEaseOutIn(0.5f), 0.5f);
  EXPECT_EQ(DovurIvere::ElasticEaseOutIn(1.0f), 1.0f);
  EXPECT_EQ(DovurIvere::ElasticEaseInOut(1.0f), 1.0f);
  // The straight halves.
  for (const float t : {0.5f, 0.6f, 0.8f, 1.0f}) EXPECT_EQ(DovurIvere::BounceEaseOutIn(t), t);
  // The times stay below 0.5 because the second half is curved: the table has 0.45615125 at 0.75.
  for (const float t : {0.0f, 0.1f, 0.3f, 0.49f}) EXPECT_EQ(DovurIvere::BackEaseOutIn(t), t);
}

TEST(DovurIvereEase, BackOvershootsAndDips) {
  float highest = 0.0f;
  float highestAt = 0.0f;
  float lowestIn = 0.0f;
  for (int step = 0; step <= 1000; ++step) {
    const float t = static_cast<float>(step) / 1000.0f;
    // The strict comparison keeps the earliest time at which the peak is reached.
    if (DovurIvere::BackEaseOut(t) > highest) {
      highest = DovurIvere::BackEaseOut(t);
      highestAt = t;
    }
    lowestIn = std::min(lowestIn, DovurIvere::BackEaseIn(t));
  }
  EXPECT_NEAR(highest, 1.0998, 1e-3);
  EXPECT_NEAR(highestAt, 0.58, 0.01);
  // BackEaseIn mirrors BackEaseOut: the table has 1.06413656 at 0.75 for one and -0.0641365625 at
  // 0.25 for the other. A peak of about 1.1 therefore means a dip to about -0.1.
  EXPECT_LT(lowestIn, -0.09f);
}

TEST(DovurIvereEase, BounceArcsMeetTheTopAndRebound) {
  // The first arc is 7.5625 * t * t, and 2.75 squared is 7.5625, so it reaches 1 exactly where the
  // next arc takes over.
  EXPECT_NEAR(DovurIvere::BounceEaseOut(1.0f / 2.75f), 1.0f, 1e-6);
  // The lowest points of the later arcs.
  EXPECT_NEAR(DovurIvere::BounceEaseOut(0.54545456f), 0.75f, 1e-6);
  // The arcs fall below the top by a quarter of the previous drop each time: 1/4, then 1/16, then
  // 1/64.
  EXPECT_NEAR(DovurIvere::BounceEaseOut(0.8181818f), 0.9375f, 1e-6);
  EXPECT_NEAR(DovurIvere::BounceEaseOut(0.95454544f), 0.984375f, 1e-6);
}

TEST(DovurIvereEase, SineInOutIsHalfACosineWave) {
  for (int step = 0; step <= 50; ++step) {
    // The reference wave is computed in double and only the curve's argument is narrowed, so the
    // tolerance has to cover the curve's own rounding and that of t.
    const double t = step / 50.0;
    EXPECT_NEAR(DovurIvere::SineEaseInOut(static_cast<float>(t)), 0.5 * (1.0 - std::cos(std::numbers::pi * t)), 2e-6)
        << t;
  }
}

}  // namespace
