/*
 * Builds, combines, applies and inverts affine transforms. TRS puts rotation times scale in the
 * upper 3x3 part and the position in the last column. The point and vector functions and Inverse
 * rely on a bottom row of 0 0 0 1 and do not read it.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::TRS(Vector3 p, const Quaternion& rq, Vector3 s) {
  // The formulas below hold for unit quaternions only; another length would distort the axes.
  Quaternion q = rq.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  // Each column is one rotated axis times its scale, so scaling happens before turning. A quarter
  // turn about z has zz = wz = 0.5, which makes column 0 (0, 1, 0): x turns into y.
  r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[0][1] = (2 * (xy - wz)) * s.y;
  r.m[0][2] = (2 * (xz + wy)) * s.z;
  r.m[1][0] = (2 * (xy + wz)) * s.x;
  r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
  r.m[1][2] = (2 * (yz - wx)) * s.z;
  r.m[2][0] = (2 * (xz - wy)) * s.x;
  r.m[2][1] = (2 * (yz + wx)) * s.y;
  r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
  r.m[0][3] = p.x;
  r.m[1][3] = p.y;
  r.m[2][3] = p.z;
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * o.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation column, as a direction has no position.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

std::optional<Matrix4x4> Matrix4x4::Inverse() const {
  // Invert the 3x3 part by cofactors, then the translation.
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // For TRS the determinant is the product of the scales, so a uniform scale below about 0.0001
  // already counts as singular.
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  float inv = 1.0f / det;
  Matrix4x4 r;
  r.m[0][0] = A * inv;
  r.m[0][1] = -(b * i - c * h) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = B * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = -(a * f - c * d) * inv;
  r.m[2][0] = C * inv;
  r.m[2][1] = -(a * h - b * g) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  Vector3 t = Translation();
  // From p' = M * p + t follows p = inv(M) * p' - inv(M) * t. With scale 2 and translation 6 the
  // inverse has scale 0.5 and translation -3.
  Vector3 it = r.MultiplyVector(t);
  r.m[0][3] = -it.x;
  r.m[1][3] = -it.y;
  r.m[2][3] = -it.z;
  return r;
}

}  // namespace engine
