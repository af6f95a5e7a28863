// Quaternions, matrices, random numbers and noise: the properties game code relies on.
#include <gtest/gtest.h>

#include <optional>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Noise.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// The angles that come back may be a different triple for the same turn, so the test rebuilds a
// quaternion from them and compares the rotations.
TEST(Quaternion, EulerAnglesRoundTripInDegrees) {
  const Vector3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 350}, {30, 45, 60}, {10, 200, 5}, {0, 90, 0}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    Vector3 r = q.EulerAngles();
    // Each angle must lie in [0, 360): a turn of 350 has to read as 350, not -10.
    for (float a : {r.x, r.y, r.z}) {
      EXPECT_GE(a, 0);
      EXPECT_LT(a, 360);
    }
  }
}

TEST(Quaternion, RotatesAboutZCounterClockwise) {
  Vector3 v = Quaternion::Euler(0, 0, 90) * Vector3{1, 0, 0};
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.y, 1, 1e-6f);
}

TEST(Quaternion, LerpIsNormalisedAndTakesTheShorterArc) {
  // 10 and 350 degrees lie 20 apart through 0, so the middle of the shorter arc is the identity.
  // Blending the long way round would land at 180.
  Quaternion a = Quaternion::Euler(0, 0, 10), b = Quaternion::Euler(0, 0, 350);
  Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
  EXPECT_NEAR(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1, 1e-5f);
  EXPECT_LT(Quaternion::Angle(mid, Quaternion::identity()), 0.1f);
}

TEST(Random, IntRangeExcludesMaxAndSeedReplays) {
  engine::Random::InitState(42);
  std::vector<int> first;
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = engine::Random::Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    sawMin |= v == 0;
    // The first ten draws are kept, to be compared once the same seed is set again.
    if (i < 10) first.push_back(v);
  }
  EXPECT_TRUE(sawMin);
  // The replay holds only because seeding comes straight before the same calls in the same order;
  // one extra draw in between would shift the sequence.
  engine::Random::InitState(42);
  for (int v : first) EXPECT_EQ(engine::Random::Range(0, 4), v);
  EXPECT_EQ(engine::Random::Range(5, 5), 5) << "an empty range gives its minimum";
}

TEST(Random, FloatRangeAndUnitSphere) {
  engine::Random::InitState(7);
  for (int i = 0; i < 1000; ++i) {
    float f = engine::Random::Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    // Unlike the integer range, the float range may return its maximum, hence LE here and LT
    // above.
    ASSERT_LE(f, 3.0f);
    Vector3 p = engine::Random::insideUnitSphere();
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f + 1e-6f);
  }
}

TEST(Noise, PerlinStaysInUnitRangeAndIsSmooth) {
  // Both start at the opposite end of the unit range, so samples pull them apart and any value
  // outside 0 to 1 shows up in the checks after the loop.
  float lo = 1, hi = 0;
  for (int i = 0; i < 4000; ++i) {
    float x = i * 0.037f, y = i * 0.011f;
    float n = engine::PerlinNoise(x, y);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    EXPECT_LT(std::abs(engine::PerlinNoise(x + 0.001f, y) - n), 0.01f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_GT(hi - lo, 0.5f) << "noise uses most of its range";
}

}  // namespace

// An affine matrix inverts exactly when it keeps every axis: a zero or flat
// scale says so instead of handing back a made-up inverse.
TEST(Matrix4x4Test, OnlyAMatrixThatKeepsEveryAxisHasAnInverse) {
  using engine::Matrix4x4;
  using engine::Quaternion;
  using engine::Vector3;
  struct Case {
    const char* what;
    Vector3 scale;
    bool inverts;
  } cases[] = {
      {"unit", {1, 1, 1}, true},  {"small but whole", {0.01f, 0.02f, 1}, true}, {"mirrored", {-2, 1, 1}, true},
      {"zero", {0, 0, 0}, false}, {"flat along x", {0, 1, 1}, false},           {"flat along z", {1, 1, 0}, false},
  };
  // The small scale has a determinant of only 0.01 * 0.02 * 1 = 0.0002 and must still invert, so a
  // coarse "nearly zero" cut-off would fail here.
  for (const Case& c : cases) {
    const Matrix4x4 m = Matrix4x4::TRS({30, -40, 5}, Quaternion::Euler({0, 0, 35}), c.scale);
    const std::optional<Matrix4x4> inverse = m.Inverse();
    ASSERT_EQ(inverse.has_value(), c.inverts) << c.what;
    // The flat cases end here, as there is no inverse to send a point through.
    if (!inverse) continue;
    const Vector3 p{12, -7, 3}, back = inverse->MultiplyPoint(m.MultiplyPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f) << c.what;
    EXPECT_NEAR(back.y, p.y, 1e-3f) << c.what;
    EXPECT_NEAR(back.z, p.z, 1e-3f) << c.what;
  }
}
