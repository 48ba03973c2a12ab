#include "engine/core/math.h"

#include <cmath>

namespace eng {

float wrapDegrees(float d) {
  float r = std::fmod(d, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}

Quat eulerToQuat(const Vec3& deg) {
  Quat qx = glm::angleAxis(glm::radians(deg.x), Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(glm::radians(deg.y), Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(glm::radians(deg.z), Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 quatToEuler(const Quat& qin) {
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
  // glm is column-major: m[col][row].
  float r12 = m[2][1];  // row 1, col 2 = -sin(x)
  float sx = -r12;
  sx = std::fmax(-1.f, std::fmin(1.f, sx));
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // r02, r22
    z = std::atan2(m[0][1], m[1][1]);  // r10, r11
  } else {
    // Gimbal lock: fold roll into heading.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return Vec3(wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z)));
}

Quat headingToQuat(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

float headingOf(const Vec3& d) {
  if (std::fabs(d.x) < 1e-12f && std::fabs(d.z) < 1e-12f) return 0.f;
  return wrapDegrees(glm::degrees(std::atan2(d.x, d.z)));
}

float headingOf(const Quat& q) { return headingOf(q * kForward); }

}  // namespace eng
