#pragma once
// Keyframed curves evaluated as cubic Hermite segments between neighbouring
// keys, clamped to the first and last key outside their range.

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys_);
  explicit AnimationCurve(std::vector<Keyframe> keys_);

  // An empty curve evaluates to 0; one key to its value everywhere.
  float Evaluate(float time) const;
  void AddKey(Keyframe key);
  const std::vector<Keyframe>& Keys() const { return keys; }
  bool Empty() const { return keys.empty(); }
  bool operator==(const AnimationCurve&) const = default;

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

 private:
  void Sort();
  std::vector<Keyframe> keys;
};

}  // namespace engine
