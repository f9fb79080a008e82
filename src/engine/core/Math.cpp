/*
 * Builds rotations from angles and directions with glm, taking degrees and working in radians, and
 * splits them back by undoing the yaw * pitch * roll product of quatFromEuler.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace hf {

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat quatFromEuler(const Vec3& d) {
  return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

// fmod keeps the sign, so -30 becomes 330; a hair under 360 becomes 0.
static float wrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9999f) a = 0;
  return a;
}

Vec3 eulerFromQuat(const Quat& qIn) {
  // Decompose R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // Column-major: m[col][row]. Forward axis is column 2, up axis column 1.
  const float sx = -m[2][1];
  float x, y, z;
  // Near a pitch of 90 or -90 degrees yaw and roll turn about one axis, so the other branch puts
  // the whole turn in y.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  if (glm::dot(forwardIn, forwardIn) < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forwardIn);
  Vec3 r = glm::cross(upIn, f);
  // Up parallel to forward gives no right axis, so another axis stands in.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kRight, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace hf
