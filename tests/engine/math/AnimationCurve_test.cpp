#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

using engine::AnimationCurve;

namespace {

struct CurveCase {
  float t;
  float expected;
};

// A popup's scale: keys (0, 1, in 0, out 1) and (1, 0, 0, 0) give
// 3u^3 - 5u^2 + u + 1.
TEST(AnimationCurve, PopupScaleCurve) {
  AnimationCurve curve{{0, 1, 0, 1}, {1, 0, 0, 0}};
  for (float u : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
    EXPECT_NEAR(curve.Evaluate(u), 3 * u * u * u - 5 * u * u + u + 1, 1e-5f) << "u = " << u;
}

// The background's move: keys (0, 0, 0.5, 0.5) and (1, 1, 0.5, 0.5) give
// -t^3 + 1.5t^2 + 0.5t.
TEST(AnimationCurve, BackgroundMoveCurve) {
  AnimationCurve curve{{0, 0, 0.5f, 0.5f}, {1, 1, 0.5f, 0.5f}};
  for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f})
    EXPECT_NEAR(curve.Evaluate(t), -t * t * t + 1.5f * t * t + 0.5f * t, 1e-5f) << "t = " << t;
}

TEST(AnimationCurve, ClampsOutsideTheKeysAndHandlesFewKeys) {
  AnimationCurve curve{{1, 2, 0, 0}, {3, 6, 0, 0}};
  const CurveCase cases[] = {{-5, 2}, {1, 2}, {2, 4}, {3, 6}, {10, 6}};
  for (auto c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ((AnimationCurve{{0.3f, 7, 0, 0}}).Evaluate(99), 7);
}

TEST(AnimationCurve, SegmentsUseTheirOwnWidth) {
  // A longer segment scales its tangents by its width.
  AnimationCurve curve{{0, 0, 1, 1}, {2, 2, 1, 1}};
  EXPECT_NEAR(curve.Evaluate(1), 1, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5f);
}

}  // namespace
