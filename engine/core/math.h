#pragma once
// World conventions: y is up, +z is north, +x is east; an object's local +z is
// its forward and local +x its right. A heading is the rotation about y in
// degrees, 0 facing +z, 90 facing +x, growing clockwise seen from above.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat identityQuat() { return Quat(1.f, 0.f, 0.f, 0.f); }

// Euler angles in degrees (x pitch, y heading, z roll), applied roll first,
// then pitch, then heading: q = qy * qx * qz.
Quat eulerToQuat(const Vec3& degrees);
// Back to angles, each in [0, 360).
Vec3 quatToEuler(const Quat& q);

Quat headingToQuat(float degrees);
// Heading of a direction projected on the ground plane, in [0, 360).
float headingOf(const Vec3& direction);
// Heading of a rotation: of its forward axis.
float headingOf(const Quat& rotation);

// Maps any angle into [0, 360).
float wrapDegrees(float degrees);

}  // namespace eng
