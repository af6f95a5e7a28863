/*
 * Keeps the keys sorted by time and blends the two keys around the requested time. The
 * constructors here and AddKey finish with Sort, because the binary search in Evaluate needs that
 * order.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys_) : keys(keys_) { Sort(); }
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys_) : keys(std::move(keys_)) { Sort(); }

void AnimationCurve::Sort() {
  // A stable sort keeps keys with equal times in the order they were added, so exactly at an inner
  // shared time the last one added gives the value.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe key) {
  keys.push_back(key);
  Sort();
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than t. With t after the first time and before the last,
  // that key exists and has one before it.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  // An infinite tangent holds the earlier value (a step).
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float u = (t - k0.time) / dt;
  float u2 = u * u, u3 = u2 * u;
  // Tangents are slopes per unit of time, but u runs 0..1 across the segment, so they are scaled
  // by its length. EaseInOut(0, 0, 2, 10) at t = 0.5 has u = 0.25 and gives 1.5625.
  float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  return (2 * u3 - 3 * u2 + 1) * k0.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * k1.value + (u3 - u2) * m1;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}
AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve{{t0, value, 0, 0}, {t1, value, 0, 0}};
}

}  // namespace engine
