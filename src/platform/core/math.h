#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform
{

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Colours are linear RGBA in 0..1.
using Color = glm::vec4;

// The world is left-handed in the way the game reads it: +X right, +Y up, +Z forward; a positive yaw turns
// forward toward right (clockwise seen from above). The renderer uses left-handed view and projection to match.
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw) as designers expect.
Quat EulerDegrees(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), inverse of EulerDegrees.
Vec3 ToEulerDegrees(const Quat& q);
/// The rotation whose forward axis points along `forward` with `up` as near to up as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

} // namespace platform
