#include "platform/core/math.h"

#include <cmath>

namespace platform
{

Quat EulerDegrees(const Vec3& degrees)
{
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

static float Wrap360(float a)
{
    a = std::fmod(a, 360.0f);
    if (a < 0)
    {
        a += 360.0f;
    }
    return a >= 360.0f ? 0.0f : a;
}

Vec3 ToEulerDegrees(const Quat& q)
{
    // Inverse of Y * X * Z: read pitch from the rotated forward's height, then yaw and roll.
    const Mat4 m = glm::mat4_cast(glm::normalize(q));
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f)
    {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    else
    {
        // Gimbal lock: fold roll into yaw.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up)
{
    const float len = glm::length(forward);
    if (len < 1e-6f)
    {
        return Quat(1, 0, 0, 0);
    }
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f)
    {
        // Looking straight up or down: any right axis perpendicular to forward will do.
        r = glm::cross(std::abs(f.z) < 0.9f ? kForward : kRight, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

} // namespace platform
