#pragma once
// Rotations. Euler angles are in degrees and compose as z first, then x,
// then y (so a 2D element's turn is its z angle), matching the scene's axes:
// x right, y up, z into the screen.

#include "engine/math/Vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  // Euler angles in degrees, each in [0, 360).
  Vector3 EulerAngles() const;

  Quaternion operator*(const Quaternion& q) const;
  Vector3 operator*(Vector3 v) const;  // rotates v
  bool operator==(const Quaternion&) const = default;

  Quaternion Normalized() const;
  Quaternion Inverse() const { return {-x, -y, -z, w}; }  // for unit quaternions
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Normalised linear interpolation along the shorter arc, t clamped to 0..1.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
};

}  // namespace engine
