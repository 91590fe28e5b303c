#include "platform/physics/character_controller.h"

#include "platform/core/object.h"
#include "platform/physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform
{

namespace
{

constexpr int kMaxSlides = 5;
constexpr int kMaxDepenetrationPasses = 8;
constexpr int kMaxImpactIterations = 24;
// Depths below this are rounding, not overlap; pushes overshoot by the slack so the next test reads clear.
constexpr float kPenetrationTolerance = 1e-5f;
constexpr float kPushSlack = 1e-4f;
constexpr float kMinSkin = 1e-3f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint32_t Classify(const Vec3& normal)
{
    if (normal.y > 0.7f)
    {
        return kCollisionBelow;
    }
    if (normal.y < -0.7f)
    {
        return kCollisionAbove;
    }
    return kCollisionSides;
}

/// The capsule of one move: its core half-segment and radius stay fixed, only the centre travels.
struct Mover
{
    Vec3 half{0};
    float radius = 0;
    float skin = 0;

    Separation Against(const Vec3& center, const WorldShape& other) const
    {
        return CapsuleSeparation(center - half, center + half, radius, other);
    }

    /// Earliest fraction t of `motion` at which the capsule comes within the skin of `other`, moving toward it.
    /// The gap between two convex shapes is a convex function of t, so Newton steps from the left never pass
    /// the root: each step lands at or before the moment of contact.
    bool TimeOfImpact(const Vec3& center, const Vec3& motion, const WorldShape& other, float& t, Vec3& normal) const
    {
        const float length = glm::length(motion);
        float at = 0;
        for (int k = 0; k < kMaxImpactIterations; ++k)
        {
            const Separation s = Against(center + motion * at, other);
            const float gap = s.distance - skin;
            const float closing = -glm::dot(s.normal, motion);
            // Not closing in (or only by rounding): with a convex gap it never will from here on.
            if (closing <= 1e-6f * length)
            {
                return false;
            }
            if (gap <= 1e-5f)
            {
                t = at;
                normal = s.normal;
                return true;
            }
            at += gap / closing;
            if (at > 1)
            {
                return false;
            }
        }
        t = at;
        normal = Against(center + motion * at, other).normal;
        return true;
    }
};

/// One Move under way: the capsule and the solids near the path it has been asked to cover.
class Sweep
{
public:
    Sweep(CollisionWorld& world, const CharacterController& self, const WorldShape& shape, float skin,
          std::vector<WorldShape>& solids)
        : _world(world), _self(self), _solids(solids), _layers(world.LayerCollisionMask(self.Object().Layer())),
          _extent(glm::abs(shape.axis * shape.halfLength) + Vec3(shape.radius))
    {
        _mover.half = shape.axis * shape.halfLength;
        _mover.radius = shape.radius;
        _mover.skin = skin;
    }

    /// Makes sure that every solid near the straight path from → to is gathered. A slide turns the path, so each
    /// leg asks for its own box, and the solids are gathered again only when the box is not already covered.
    void Gather(const Vec3& from, const Vec3& to)
    {
        const Aabb need = Aabb{glm::min(from, to) - _extent, glm::max(from, to) + _extent}.Expanded(_mover.skin);
        if (glm::all(glm::greaterThanEqual(need.min, _gathered.min)) &&
            glm::all(glm::lessThanEqual(need.max, _gathered.max)))
        {
            return;
        }
        _gathered = need.Expanded(_mover.skin + _mover.radius);
        _world.GatherSolids(_gathered, _layers, _self, _solids);
    }

    /// Pushes the centre `c` out of every gathered solid, noting the sides pushed in `flags`; false when it is still
    /// inside one after the passes.
    bool Depenetrate(Vec3& c, uint32_t& flags) const
    {
        for (int pass = 0; pass < kMaxDepenetrationPasses; ++pass)
        {
            bool pushed = false;
            for (const WorldShape& solid : _solids)
            {
                const Separation s = _mover.Against(c, solid);
                if (s.distance < -kPenetrationTolerance)
                {
                    c += s.normal * (kPushSlack - s.distance);
                    flags |= Classify(s.normal);
                    pushed = true;
                }
            }
            if (!pushed)
            {
                return true;
            }
        }
        return std::none_of(_solids.begin(), _solids.end(),
                            [&](const WorldShape& solid)
                            { return _mover.Against(c, solid).distance < -kPenetrationTolerance; });
    }

    /// Collide-and-slide of the centre `c` along `motion`, noting the sides met in `flags`.
    void Slide(Vec3& c, const Vec3& motion, uint32_t& flags)
    {
        Vec3 rest = motion;
        Vec3 firstPlane{0};
        int planes = 0;
        for (int slide = 0; slide < kMaxSlides && glm::dot(rest, rest) > 1e-12f; ++slide)
        {
            Gather(c, c + rest);
            float tBest = 1;
            Vec3 nBest{0};
            bool hit = false;
            for (const WorldShape& solid : _solids)
            {
                float t = 0;
                Vec3 n;
                if (_mover.TimeOfImpact(c, rest, solid, t, n) && (!hit || t < tBest))
                {
                    tBest = t;
                    nBest = n;
                    hit = true;
                }
            }
            c += rest * tBest;
            if (!hit)
            {
                return;
            }
            flags |= Classify(nBest);
            rest *= 1 - tBest;
            if (planes == 0)
            {
                rest -= nBest * glm::dot(rest, nBest);
                firstPlane = nBest;
                planes = 1;
            }
            else if (planes == 1)
            {
                // Two surfaces: the only way on is along their crease; in a corner of walls that is straight up or
                // down, which a level move does not have, so it stops.
                const Vec3 crease = glm::cross(firstPlane, nBest);
                const float len2 = glm::dot(crease, crease);
                if (len2 > 1e-6f)
                {
                    const Vec3 dir = crease / std::sqrt(len2);
                    rest = dir * glm::dot(rest, dir);
                }
                else
                {
                    rest -= nBest * glm::dot(rest, nBest);
                }
                planes = 2;
            }
            else
            {
                rest = Vec3(0);
            }
            // Never turn back against the asked-for motion: in acute corners that is what makes movers jitter.
            if (glm::dot(rest, motion) <= 0)
            {
                return;
            }
        }
    }

private:
    CollisionWorld& _world;
    const CharacterController& _self;
    std::vector<WorldShape>& _solids;
    uint32_t _layers;
    Mover _mover;
    /// Half size of the capsule's bounds.
    Vec3 _extent;
    /// The box whose solids are in _solids; empty until the first Gather.
    Aabb _gathered{Vec3(1), Vec3(-1)};
};

} // namespace

ShapeParams CharacterController::Params() const
{
    ShapeParams p;
    p.kind = ShapeKind::Capsule;
    p.center = center;
    p.radius = radius;
    p.height = height;
    p.axis = CapsuleAxis::Y;
    p.upright = true;
    p.trigger = false;
    return p;
}

uint32_t CharacterController::Move(const Vec3& motion)
{
    _flags = kCollisionNone;
    auto* world = GetWorld().GetService<CollisionWorld>();
    if (!IsActiveAndEnabled() || !InWorld() || !world || !Finite(motion))
    {
        return _flags;
    }
    const WorldShape& shape = world->PosedShape(*this);
    const Vec3 origin = shape.center;
    Sweep sweep(*world, *this, shape, std::max(skinWidth, kMinSkin), world->MoveSolids());

    Vec3 c = origin;
    sweep.Gather(origin, origin + motion);
    const bool startClear = sweep.Depenetrate(c, _flags);
    const Vec3 clearStart = c;
    sweep.Slide(c, motion, _flags);
    sweep.Gather(c, c);
    if (!sweep.Depenetrate(c, _flags) && startClear)
    {
        // Squeezed with nowhere to go: stay where the move started clear rather than end inside something.
        c = clearStart;
    }
    if (c != origin)
    {
        world->MoveBy(*this, c - origin);
    }
    return _flags;
}

} // namespace platform
