#include "platform/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace platform
{

namespace
{

constexpr float kTiny = 1e-12f;

/// A unit vector at right angles to `v` (any of them); used when two cores coincide and no direction is given.
Vec3 AnyPerpendicular(const Vec3& v)
{
    const Vec3 other = std::abs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    const Vec3 p = glm::cross(v, other);
    const float len2 = glm::dot(p, p);
    return len2 > kTiny ? p / std::sqrt(len2) : Vec3(1, 0, 0);
}

// Gaps between computed points below this fraction of the coordinates' size are rounding: about 250 float ulps,
// far above what a few operations lose and far below any gap a game shape is placed at.
constexpr float kDirectionNoise = 3e-5f;

/// The size of a point's largest coordinate, which the rounding of anything computed from it scales with.
float Magnitude(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

Vec3 ToLocal(const WorldShape& box, const Vec3& p) { return glm::transpose(box.basis) * (p - box.center); }

/// The corner of a box farthest along `dir`.
Vec3 BoxSupport(const WorldShape& box, const Vec3& dir)
{
    Vec3 p = box.center;
    for (int i = 0; i < 3; ++i)
    {
        p += box.basis[i] * (glm::dot(box.basis[i], dir) >= 0 ? box.halfExtents[i] : -box.halfExtents[i]);
    }
    return p;
}

/// Separation of a capsule whose core segment meets the box: the smallest push out along the separating axes of a
/// segment and a box (the box's faces and segment × box edges); inflating by r moves every face out by r, so the
/// same axes give the exact depth of the rounded shape.
Separation CapsuleBoxPenetration(const Vec3& a, const Vec3& b, float r, const WorldShape& box)
{
    const Vec3 la = ToLocal(box, a);
    const Vec3 lb = ToLocal(box, b);
    const Vec3 mid = (la + lb) * 0.5f;
    const Vec3 half = (lb - la) * 0.5f;
    const Vec3& h = box.halfExtents;

    float best = std::numeric_limits<float>::max();
    Vec3 bestAxis{0, 1, 0};
    auto consider = [&](const Vec3& n)
    {
        const float boxExtent = h.x * std::abs(n.x) + h.y * std::abs(n.y) + h.z * std::abs(n.z);
        const float capExtent = std::abs(glm::dot(half, n)) + r;
        const float along = glm::dot(mid, n);
        const float push = boxExtent + capExtent - std::abs(along);
        if (push < best)
        {
            best = push;
            bestAxis = along >= 0 ? n : -n;
        }
    };
    consider({1, 0, 0});
    consider({0, 1, 0});
    consider({0, 0, 1});
    const float halfLen2 = glm::dot(half, half);
    if (halfLen2 > kTiny)
    {
        const Vec3 dir = half / std::sqrt(halfLen2);
        for (int i = 0; i < 3; ++i)
        {
            Vec3 e{0};
            e[i] = 1;
            const Vec3 c = glm::cross(dir, e);
            const float len2 = glm::dot(c, c);
            if (len2 > 1e-8f)
            {
                consider(c / std::sqrt(len2));
            }
        }
    }
    const Vec3 n = box.basis * bestAxis;
    // The capsule's deepest point against the push, and the box's corner farthest along it.
    const Vec3 deepest = (glm::dot(a, n) < glm::dot(b, n) ? a : b) - n * r;
    return {-best, n, deepest, BoxSupport(box, n)};
}

} // namespace

Aabb BoundsOf(const WorldShape& s)
{
    switch (s.kind)
    {
    case ShapeKind::Sphere:
        return {s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
    case ShapeKind::Capsule:
    {
        const Vec3 e = glm::abs(s.axis * s.halfLength) + Vec3(s.radius);
        return {s.center - e, s.center + e};
    }
    case ShapeKind::Box:
    {
        const glm::mat3& m = s.basis;
        const Vec3& h = s.halfExtents;
        const Vec3 e{std::abs(m[0].x) * h.x + std::abs(m[1].x) * h.y + std::abs(m[2].x) * h.z,
                     std::abs(m[0].y) * h.x + std::abs(m[1].y) * h.y + std::abs(m[2].y) * h.z,
                     std::abs(m[0].z) * h.x + std::abs(m[1].z) * h.y + std::abs(m[2].z) * h.z};
        return {s.center - e, s.center + e};
    }
    }
    return {s.center, s.center};
}

void ClosestPointsOfSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2)
{
    const Vec3 d1 = q1 - p1;
    const Vec3 d2 = q2 - p2;
    const Vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0;
    float t = 0;
    if (a <= kTiny && e <= kTiny)
    {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kTiny)
    {
        t = std::clamp(f / e, 0.0f, 1.0f);
    }
    else
    {
        const float c = glm::dot(d1, r);
        if (e <= kTiny)
        {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        }
        else
        {
            const float b = glm::dot(d1, d2);
            // a·e − b² and b·f − c·e through the segments' common normal: the same values, without the cancellation
            // that leaves nothing of them in float when the segments are close to parallel.
            const Vec3 across = glm::cross(d1, d2);
            const float denom = glm::dot(across, across);
            // Parallel segments have a whole range of nearest pairs; any s works, 0 is as good as another.
            s = denom > 1e-10f * a * e ? std::clamp(-glm::dot(glm::cross(d2, across), r) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0)
            {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            }
            else if (t > 1)
            {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& p)
{
    const Vec3 local = glm::clamp(ToLocal(box, p), -box.halfExtents, box.halfExtents);
    return box.center + box.basis * local;
}

float SegmentBoxDistance(const Vec3& a, const Vec3& b, const WorldShape& box, Vec3& onSegment, Vec3& onBox)
{
    // In the box's frame the squared distance along the segment, f(t) = Σ max(|p_i(t)| − h_i, 0)², is a convex
    // piecewise quadratic whose pieces change where a coordinate crosses a face plane. Minimising each piece
    // exactly gives the exact nearest points without iteration.
    const Vec3 p0 = ToLocal(box, a);
    const Vec3 u = ToLocal(box, b) - p0;
    const Vec3& h = box.halfExtents;

    float ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(u[i]) > 1e-12f)
        {
            for (float side : {-1.0f, 1.0f})
            {
                const float t = (side * h[i] - p0[i]) / u[i];
                if (t > 0 && t < 1)
                {
                    ts[n++] = t;
                }
            }
        }
    }
    // At most eight entries: an insertion sort (std::sort's unrolled paths trip array-bound warnings here).
    for (int i = 1; i < n; ++i)
    {
        const float v = ts[i];
        int j = i - 1;
        while (j >= 0 && ts[j] > v)
        {
            ts[j + 1] = ts[j];
            --j;
        }
        ts[j + 1] = v;
    }

    // Each piece is minimised on its quadratic, but the pieces are compared by the squared gap at their minimum
    // summed afresh: in the expanded quadratic a small value drowns in the cancellation of its large terms (a core
    // through the box could read as passing beside it), while a sum of squares is never below zero.
    auto gapAt = [&](float t)
    {
        const Vec3 x = p0 + u * t;
        const Vec3 out = x - glm::clamp(x, -h, h);
        return glm::dot(out, out);
    };
    float bestT = 0;
    float bestF = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k)
    {
        const float t0 = ts[k];
        const float t1 = ts[k + 1];
        const float tm = 0.5f * (t0 + t1);
        float qa = 0;
        float qb = 0;
        bool outside = false;
        for (int i = 0; i < 3; ++i)
        {
            const float x = p0[i] + tm * u[i];
            float off = 0;
            if (x > h[i])
            {
                off = p0[i] - h[i];
            }
            else if (x < -h[i])
            {
                off = p0[i] + h[i];
            }
            else
            {
                continue;
            }
            outside = true;
            qa += u[i] * u[i];
            qb += 2 * u[i] * off;
        }
        // A piece inside the box: its middle is exactly in, away from the face planes its ends round onto.
        float t = tm;
        if (outside)
        {
            t = t0;
            if (qa > 1e-20f)
            {
                t = std::clamp(-qb / (2 * qa), t0, t1);
            }
            else if (qb < 0)
            {
                t = t1;
            }
        }
        const float f = gapAt(t);
        if (f < bestF)
        {
            bestF = f;
            bestT = t;
        }
    }
    const Vec3 local = p0 + u * bestT;
    const Vec3 clamped = glm::clamp(local, -h, h);
    onSegment = a + (b - a) * bestT;
    onBox = box.center + box.basis * clamped;
    return glm::length(local - clamped);
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b)
{
    // Separating-axis test over the 15 axes of two boxes, in a's frame.
    const glm::mat3 bt = glm::transpose(a.basis);
    const glm::mat3 rot = bt * b.basis;
    const Vec3 t = bt * (b.center - a.center);
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    // A small epsilon keeps near-parallel edge axes from reporting a false gap.
    glm::mat3 absRot;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            absRot[c][r] = std::abs(rot[c][r]) + 1e-6f;
        }
    }
    // R[i][j] in the usual notation is rot[j][i] here (glm is column-major).
    auto R = [&](int i, int j) { return rot[j][i]; };
    auto AR = [&](int i, int j) { return absRot[j][i]; };
    for (int i = 0; i < 3; ++i)
    {
        const float ra = ea[i];
        const float rb = eb[0] * AR(i, 0) + eb[1] * AR(i, 1) + eb[2] * AR(i, 2);
        if (std::abs(t[i]) > ra + rb)
        {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j)
    {
        const float ra = ea[0] * AR(0, j) + ea[1] * AR(1, j) + ea[2] * AR(2, j);
        const float rb = eb[j];
        const float d = t[0] * R(0, j) + t[1] * R(1, j) + t[2] * R(2, j);
        if (std::abs(d) > ra + rb)
        {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * AR(i2, j) + ea[i2] * AR(i1, j);
            const float rb = eb[j1] * AR(i, j2) + eb[j2] * AR(i, j1);
            const float d = t[i2] * R(i1, j) - t[i1] * R(i2, j);
            if (std::abs(d) > ra + rb)
            {
                return false;
            }
        }
    }
    return true;
}

Separation CapsuleSeparation(const Vec3& a, const Vec3& b, float r, const WorldShape& other)
{
    // The nearest points carry rounding in proportion to the coordinates they were computed from: a gap that small
    // has no direction worth the name, and the way out is found as if the cores met.
    const float reach = std::max(Magnitude(a), Magnitude(b));
    if (other.kind == ShapeKind::Box)
    {
        Vec3 onSeg;
        Vec3 onBox;
        const float d = SegmentBoxDistance(a, b, other, onSeg, onBox);
        const Vec3& h = other.halfExtents;
        if (d > kDirectionNoise * std::max(reach, Magnitude(other.center) + std::max({h.x, h.y, h.z})))
        {
            // Normalised from the world points: d was measured in the box's frame, and they differ by rounding.
            const Vec3 n = glm::normalize(onSeg - onBox);
            return {d - r, n, onSeg - n * r, onBox};
        }
        return CapsuleBoxPenetration(a, b, r, other);
    }
    Vec3 c1;
    Vec3 c2;
    if (other.kind == ShapeKind::Sphere)
    {
        c2 = other.center;
        c1 = ClosestPointOnSegment(c2, a, b);
    }
    else
    {
        ClosestPointsOfSegments(a, b, other.SegmentA(), other.SegmentB(), c1, c2);
    }
    const Vec3 d = c1 - c2;
    const float len2 = glm::dot(d, d);
    const float len = std::sqrt(len2);
    Vec3 normal;
    if (len > kDirectionNoise * std::max(reach, Magnitude(other.center) + other.halfLength))
    {
        normal = d / len;
    }
    else
    {
        // Cores meet. Crossing segments part fastest along their common perpendicular; otherwise push out
        // sideways from whichever axis there is, never along it.
        const Vec3 own = b - a;
        const Vec3 theirs = other.kind == ShapeKind::Capsule ? other.axis : Vec3(0);
        const Vec3 cross = glm::cross(own, theirs);
        if (glm::dot(cross, cross) > 1e-10f * glm::dot(own, own))
        {
            normal = glm::normalize(cross);
        }
        else
        {
            const Vec3 axis = glm::dot(theirs, theirs) > kTiny ? theirs : own;
            const float axisLen2 = glm::dot(axis, axis);
            normal = axisLen2 > kTiny ? AnyPerpendicular(axis / std::sqrt(axisLen2)) : Vec3(0, 1, 0);
        }
        // The depth counts the little gap there is as already gained: push the side it lies on.
        if (glm::dot(normal, d) < 0)
        {
            normal = -normal;
        }
    }
    return {len - r - other.radius, normal, c1 - normal * r, c2 + normal * other.radius};
}

namespace
{

/// Two boxes: apart, the nearest points lie on an edge of one of them (faces and corners are made of edges); in
/// overlap, the separating axes give the exact smallest push.
Separation BoxBoxSeparation(const WorldShape& a, const WorldShape& b)
{
    if (BoxesOverlap(a, b))
    {
        const Vec3 t = a.center - b.center;
        float best = std::numeric_limits<float>::max();
        Vec3 bestAxis{0, 1, 0};
        auto consider = [&](const Vec3& n)
        {
            float extent = 0;
            for (int i = 0; i < 3; ++i)
            {
                extent += a.halfExtents[i] * std::abs(glm::dot(a.basis[i], n)) +
                          b.halfExtents[i] * std::abs(glm::dot(b.basis[i], n));
            }
            const float along = glm::dot(t, n);
            const float push = extent - std::abs(along);
            if (push < best)
            {
                best = push;
                bestAxis = along >= 0 ? n : -n;
            }
        };
        for (int i = 0; i < 3; ++i)
        {
            consider(a.basis[i]);
            consider(b.basis[i]);
        }
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                const Vec3 c = glm::cross(a.basis[i], b.basis[j]);
                const float len2 = glm::dot(c, c);
                if (len2 > 1e-8f)
                {
                    consider(c / std::sqrt(len2));
                }
            }
        }
        return {-best, bestAxis, BoxSupport(a, -bestAxis), BoxSupport(b, bestAxis)};
    }
    Separation best;
    best.distance = std::numeric_limits<float>::max();
    auto edgesOf = [&](const WorldShape& box, const WorldShape& against, bool boxIsA)
    {
        for (int i = 0; i < 3; ++i)
        {
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            const Vec3 along = box.basis[i] * box.halfExtents[i];
            for (float sj : {-1.0f, 1.0f})
            {
                for (float sk : {-1.0f, 1.0f})
                {
                    const Vec3 mid = box.center + box.basis[j] * (sj * box.halfExtents[j]) +
                                     box.basis[k] * (sk * box.halfExtents[k]);
                    Vec3 onEdge;
                    Vec3 onOther;
                    const float d = SegmentBoxDistance(mid - along, mid + along, against, onEdge, onOther);
                    if (d < best.distance && d > 0)
                    {
                        best.distance = d;
                        best.pointA = boxIsA ? onEdge : onOther;
                        best.pointB = boxIsA ? onOther : onEdge;
                    }
                }
            }
        }
    };
    edgesOf(a, b, true);
    edgesOf(b, a, false);
    if (best.distance == std::numeric_limits<float>::max())
    {
        // Touching within rounding: no edge is clear of the other box.
        const Vec3 d = a.center - b.center;
        const float len = glm::length(d);
        return {0, len > kTiny ? d / len : Vec3(0, 1, 0), a.center, b.center};
    }
    best.normal = glm::normalize(best.pointA - best.pointB);
    return best;
}

} // namespace

Separation ShapeSeparation(const WorldShape& a, const WorldShape& b)
{
    if (a.kind != ShapeKind::Box)
    {
        const Vec3 half = a.kind == ShapeKind::Capsule ? a.axis * a.halfLength : Vec3(0);
        return CapsuleSeparation(a.center - half, a.center + half, a.radius, b);
    }
    if (b.kind != ShapeKind::Box)
    {
        const Vec3 half = b.kind == ShapeKind::Capsule ? b.axis * b.halfLength : Vec3(0);
        Separation s = CapsuleSeparation(b.center - half, b.center + half, b.radius, a);
        std::swap(s.pointA, s.pointB);
        s.normal = -s.normal;
        return s;
    }
    return BoxBoxSeparation(a, b);
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b)
{
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box)
    {
        return BoxesOverlap(a, b);
    }
    if (a.kind == ShapeKind::Sphere)
    {
        return ShapeOverlapsSphere(b, a.center, a.radius);
    }
    if (b.kind == ShapeKind::Sphere)
    {
        return ShapeOverlapsSphere(a, b.center, b.radius);
    }
    if (a.kind == ShapeKind::Capsule)
    {
        return CapsuleSeparation(a.SegmentA(), a.SegmentB(), a.radius, b).distance <= 0;
    }
    return CapsuleSeparation(b.SegmentA(), b.SegmentB(), b.radius, a).distance <= 0;
}

} // namespace platform
