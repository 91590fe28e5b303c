#include "platform/physics/character_controller.h"

#include "platform/core/object.h"
#include "platform/physics/collision_world.h"

#include <algorithm>
#include <cmath>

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
    if (!IsActiveAndEnabled() || _proxy < 0 || !world || !Finite(motion))
    {
        return _flags;
    }
    CollisionWorld& w = *world;
    const auto self = static_cast<uint32_t>(_proxy);
    w.Refresh(self);
    const WorldShape shape = w._shapes[self];
    Mover m;
    m.half = shape.axis * shape.halfLength;
    m.radius = shape.radius;
    m.skin = std::max(skinWidth, kMinSkin);

    // The solids near one straight sweep; a slide turns the path, so each sweep makes sure its own box is covered
    // and gathers again when it is not.
    const uint32_t meets = w.LayerCollisionMask(Object().Layer());
    const float margin = m.skin + m.radius;
    std::vector<uint32_t>& near = w._moveScratch;
    near.clear();
    Aabb gathered{Vec3(1), Vec3(-1)};
    auto cover = [&](const Vec3& from, const Vec3& to)
    {
        WorldShape a = shape;
        a.center = from;
        WorldShape b = shape;
        b.center = to;
        const Aabb need = BoundsOf(a).Union(BoundsOf(b)).Expanded(m.skin);
        if (glm::all(glm::greaterThanEqual(need.min, gathered.min)) &&
            glm::all(glm::lessThanEqual(need.max, gathered.max)))
        {
            return;
        }
        gathered = need.Expanded(margin);
        near.clear();
        w._grid.Visit(gathered,
                      [&](const CollisionGrid::Entry& e)
                      {
                          const uint32_t id = e.id;
                          if (id == self || (e.flags & CollisionWorld::kTrigger) || !e.OnLayers(meets))
                          {
                              return;
                          }
                          for (const GameObject* o = w._cold[id].object; o; o = o->Parent())
                          {
                              if (o == &Object())
                              {
                                  return;
                              }
                          }
                          near.push_back(id);
                      });
    };

    auto depenetrate = [&](Vec3& c)
    {
        for (int pass = 0; pass < kMaxDepenetrationPasses; ++pass)
        {
            bool pushed = false;
            for (uint32_t id : near)
            {
                const Separation s = m.Against(c, w._shapes[id]);
                if (s.distance < -kPenetrationTolerance)
                {
                    c += s.normal * (kPushSlack - s.distance);
                    _flags |= Classify(s.normal);
                    pushed = true;
                }
            }
            if (!pushed)
            {
                return true;
            }
        }
        return std::none_of(near.begin(), near.end(),
                            [&](uint32_t id) { return m.Against(c, w._shapes[id]).distance < -kPenetrationTolerance; });
    };

    const Vec3 origin = shape.center;
    Vec3 c = origin;
    cover(origin, origin + motion);
    const bool startClear = depenetrate(c);
    const Vec3 clearStart = c;

    Vec3 rest = motion;
    Vec3 firstPlane{0};
    int planes = 0;
    for (int slide = 0; slide < kMaxSlides && glm::dot(rest, rest) > 1e-12f; ++slide)
    {
        cover(c, c + rest);
        float tBest = 1;
        Vec3 nBest{0};
        bool hit = false;
        for (uint32_t id : near)
        {
            float t = 0;
            Vec3 n;
            if (m.TimeOfImpact(c, rest, w._shapes[id], t, n) && (!hit || t < tBest))
            {
                tBest = t;
                nBest = n;
                hit = true;
            }
        }
        c += rest * tBest;
        if (!hit)
        {
            break;
        }
        _flags |= Classify(nBest);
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
            break;
        }
    }

    cover(c, c);
    if (!depenetrate(c) && startClear)
    {
        // Squeezed with nowhere to go: stay where the move started clear rather than end inside something.
        c = clearStart;
    }
    if (c != origin)
    {
        Transform& xform = Xform();
        xform.SetPosition(xform.Position() + (c - origin));
        w.Translate(self, c - origin);
    }
    return _flags;
}

} // namespace platform
