#include "platform/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace platform
{

namespace
{

/// Entry of the ray into a ball; the caller has made sure the origin is outside it.
bool RaySphere(const Vec3& center, float radius, const Vec3& origin, const Vec3& dir, float maxDistance, float& t)
{
    const Vec3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - radius * radius;
    if (b > 0 && c > 0)
    {
        return false;
    }
    const float disc = b * b - c;
    if (disc < 0)
    {
        return false;
    }
    const float hit = std::max(-b - std::sqrt(disc), 0.0f);
    if (hit > maxDistance)
    {
        return false;
    }
    t = hit;
    return true;
}

bool RayCapsule(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t, Vec3& normal)
{
    const Vec3 a = s.SegmentA();
    const Vec3 b = s.SegmentB();
    const float r = s.radius;
    {
        const Vec3 d = ClosestPointOnSegment(origin, a, b) - origin;
        if (glm::dot(d, d) < r * r)
        {
            return false;
        }
    }
    // The capsule is the union of a finite cylinder and two balls; with the origin outside all three, the first
    // entry into the union is the earliest of the entries into each.
    float best = std::numeric_limits<float>::max();
    bool found = false;
    const Vec3& v = s.axis;
    const float length = 2 * s.halfLength;
    const Vec3 w = origin - a;
    const Vec3 dPerp = dir - v * glm::dot(dir, v);
    const Vec3 wPerp = w - v * glm::dot(w, v);
    const float qa = glm::dot(dPerp, dPerp);
    if (qa > 1e-10f)
    {
        const float qb = glm::dot(dPerp, wPerp);
        const float qc = glm::dot(wPerp, wPerp) - r * r;
        const float disc = qb * qb - qa * qc;
        if (disc >= 0)
        {
            const float hit = (-qb - std::sqrt(disc)) / qa;
            const float along = glm::dot(w, v) + hit * glm::dot(dir, v);
            if (hit >= 0 && hit <= maxDistance && along >= 0 && along <= length)
            {
                best = hit;
                found = true;
                normal = glm::normalize(wPerp + dPerp * hit);
            }
        }
    }
    for (const Vec3& cap : {a, b})
    {
        float hit = 0;
        if (RaySphere(cap, r, origin, dir, maxDistance, hit) && hit < best)
        {
            best = hit;
            found = true;
            normal = glm::normalize(origin + dir * hit - cap);
        }
    }
    if (found)
    {
        t = best;
    }
    return found;
}

bool RayBox(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t, Vec3& normal)
{
    const glm::mat3 toLocal = glm::transpose(s.basis);
    const Vec3 o = toLocal * (origin - s.center);
    const Vec3 d = toLocal * dir;
    const Vec3& h = s.halfExtents;
    if (std::abs(o.x) < h.x && std::abs(o.y) < h.y && std::abs(o.z) < h.z)
    {
        return false;
    }
    float tmin = 0;
    float tmax = maxDistance;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(d[i]) < 1e-12f)
        {
            if (o[i] < -h[i] || o[i] > h[i])
            {
                return false;
            }
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv;
        float t2 = (h[i] - o[i]) * inv;
        // The slab is entered through the face that faces the ray.
        float faceSign = -1;
        if (t1 > t2)
        {
            std::swap(t1, t2);
            faceSign = 1;
        }
        if (t1 > tmin)
        {
            tmin = t1;
            axis = i;
            sign = faceSign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
        {
            return false;
        }
    }
    if (axis < 0)
    {
        // The origin lies on the surface and the ray heads in: hit at once, on the face it touches most.
        Vec3 q = glm::abs(o) - h;
        axis = q.x >= q.y && q.x >= q.z ? 0 : (q.y >= q.z ? 1 : 2);
        sign = o[axis] >= 0 ? 1.0f : -1.0f;
    }
    Vec3 n{0};
    n[axis] = sign;
    normal = s.basis * n;
    t = tmin;
    return true;
}

/// Cheap rejection by the shape's bounding ball: most candidates a ray meets in a cell are nowhere near it.
bool MissesBound(const Vec3& center, float boundRadius, const Vec3& origin, const Vec3& dir, float maxDistance)
{
    const Vec3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - boundRadius * boundRadius;
    if (c <= 0)
    {
        return false;
    }
    // Outside the ball: heading away, passing wide, or entering beyond the ray's end.
    return b > 0 || b * b < c || (-b - maxDistance > 0 && (b + maxDistance) * (b + maxDistance) > b * b - c);
}

} // namespace

bool RayShape(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t, Vec3& normal)
{
    switch (s.kind)
    {
    case ShapeKind::Sphere:
    {
        const Vec3 m = origin - s.center;
        if (glm::dot(m, m) < s.radius * s.radius)
        {
            return false;
        }
        if (!RaySphere(s.center, s.radius, origin, dir, maxDistance, t))
        {
            return false;
        }
        const Vec3 out = origin + dir * t - s.center;
        const float len = glm::length(out);
        normal = len > 1e-12f ? out / len : -dir;
        return true;
    }
    case ShapeKind::Capsule:
        return !MissesBound(s.center, s.halfLength + s.radius, origin, dir, maxDistance) &&
               RayCapsule(s, origin, dir, maxDistance, t, normal);
    case ShapeKind::Box:
        return !MissesBound(s.center, glm::length(s.halfExtents), origin, dir, maxDistance) &&
               RayBox(s, origin, dir, maxDistance, t, normal);
    }
    return false;
}

} // namespace platform
