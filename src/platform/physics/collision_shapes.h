#pragma once

#include "platform/core/math.h"

#include <cstdint>

namespace platform
{

/// An axis-aligned box in world space, min ≤ max on every axis for a real box.
struct Aabb
{
    Vec3 min{0};
    Vec3 max{0};

    bool Overlaps(const Aabb& o) const
    {
        // One branch instead of six: in a broadphase scan the outcome is a coin toss the predictor cannot learn.
        return (min.x <= o.max.x) & (max.x >= o.min.x) & (min.y <= o.max.y) & (max.y >= o.min.y) & (min.z <= o.max.z) &
               (max.z >= o.min.z);
    }
    /// The box grown by `margin` on every side.
    Aabb Expanded(float margin) const { return {min - Vec3(margin), max + Vec3(margin)}; }
    /// The smallest box holding both.
    Aabb Union(const Aabb& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
};

enum class ShapeKind : uint8_t
{
    Sphere,
    Capsule,
    Box
};

/// A collider's shape posed in world space: what the narrowphase works on. A capsule is the set of points within
/// `radius` of the segment center ± axis × halfLength; a sphere is a capsule whose segment is a point.
struct WorldShape
{
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{0};
    float radius = 0;
    /// Capsule axis, unit length.
    Vec3 axis{0, 1, 0};
    float halfLength = 0;
    /// Box half sizes along its own axes.
    Vec3 halfExtents{0};
    /// Box axes as columns (a rotation).
    glm::mat3 basis{1};

    Vec3 SegmentA() const { return center - axis * halfLength; }
    Vec3 SegmentB() const { return center + axis * halfLength; }
};

/// How far apart two shapes are: `distance` > 0 is the gap, ≤ 0 the depth of overlap. `normal` (unit) points from
/// the other shape toward the first: moving the first by normal × −distance just separates them. `pointA` and
/// `pointB` lie on the first shape's and the other's surfaces with dot(pointA − pointB, normal) = distance: the
/// nearest points when they are apart, the deepest ones along the normal when they overlap.
struct Separation
{
    float distance = 0;
    Vec3 normal{0, 1, 0};
    Vec3 pointA{0};
    Vec3 pointB{0};
};

/// World bounds of a posed shape.
Aabb BoundsOf(const WorldShape& s);

/// True when the two shapes share at least one point (touching counts).
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

/// True when the shape and the ball (center, radius) share at least one point. Inline: it is the inner loop of
/// every sphere query.
inline bool ShapeOverlapsSphere(const WorldShape& s, const Vec3& center, float radius);

/// Signed distance between the capsule (segment a–b swept by radius r; a == b is a sphere) and `other`.
Separation CapsuleSeparation(const Vec3& a, const Vec3& b, float r, const WorldShape& other);

/// Signed distance between any two posed shapes, `a` being the first.
Separation ShapeSeparation(const WorldShape& a, const WorldShape& b);

/// First point where the ray origin + dir × t, 0 ≤ t ≤ maxDistance, enters the shape. `dir` must be unit length.
/// A ray that starts inside the shape does not hit it (a mover's own probes start inside its own collider).
bool RayShape(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t, Vec3& normal);

/// The point of segment a–b nearest to p.
inline Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-12f)
    {
        return a;
    }
    const float t = glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

/// The nearest pair of points between segments p1–q1 and p2–q2.
void ClosestPointsOfSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2);

/// The point of a posed box nearest to p (p itself when inside).
Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& p);

/// Distance from segment a–b to a posed box (0 when they meet), and the nearest points on each.
float SegmentBoxDistance(const Vec3& a, const Vec3& b, const WorldShape& box, Vec3& onSegment, Vec3& onBox);

/// True when two posed boxes share a point (separating-axis test).
bool BoxesOverlap(const WorldShape& a, const WorldShape& b);

inline bool ShapeOverlapsSphere(const WorldShape& s, const Vec3& center, float radius)
{
    const float rr = s.radius + radius;
    switch (s.kind)
    {
    case ShapeKind::Sphere:
    {
        const Vec3 d = s.center - center;
        return glm::dot(d, d) <= rr * rr;
    }
    case ShapeKind::Capsule:
    {
        // Nearest point of the core segment: project onto the axis and clamp to the half length.
        const Vec3 m = center - s.center;
        const float along = glm::clamp(glm::dot(m, s.axis), -s.halfLength, s.halfLength);
        const Vec3 d = m - s.axis * along;
        return glm::dot(d, d) <= rr * rr;
    }
    case ShapeKind::Box:
    {
        const Vec3 local = glm::transpose(s.basis) * (center - s.center);
        const Vec3 d = local - glm::clamp(local, -s.halfExtents, s.halfExtents);
        return glm::dot(d, d) <= radius * radius;
    }
    }
    return false;
}

} // namespace platform
