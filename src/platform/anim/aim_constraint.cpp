/*
 * Turns a chain of bones toward a target late in the frame, without letting the turns add up.
 * Enabling a constraint puts it in the world's AimConstraints, whose OnLateFrame calls Apply on
 * the live ones. Apply has GatherChain take off the last turn or accept a newly set pose, then
 * works out one world-space turn and shares it out. The base and written rotations kept per bone
 * link one frame to the next, and Restore uses them on disabling.
 */
#include "platform/anim/aim_constraint.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

constexpr float kTiny = 1e-6f;

/// A unit axis at right angles to the unit vector `v`.
Vec3 Perpendicular(const Vec3& v)
{
    // Up gives no usable cross product when v is nearly vertical, and normalizing it would divide
    // by almost zero; right is then well clear of v.
    Vec3 p = glm::cross(v, kUp);
    if (glm::dot(p, p) < kTiny)
    {
        p = glm::cross(v, kRight);
    }
    return glm::normalize(p);
}

} // namespace

// The bone records stay empty: copied ones would point at the other object's bones, and Restore
// could write to them.
AimConstraint::AimConstraint(const AimConstraint& other)
    : Component(other), weight(other.weight), aimPoint(other.aimPoint), aimAxis(other.aimAxis),
      horizontal(other.horizontal), limit(other.limit), chainLength(other.chainLength)
{
}

void AimConstraint::OnEnabled() { AimConstraints::Of(GetWorld()).Add(*this); }

void AimConstraint::OnDisabled()
{
    if (AimConstraints* service = GetWorld().GetService<AimConstraints>())
    {
        service->Remove(*this);
    }
    Restore();
}

// A bone posed by something else since the last Apply keeps that pose. Clearing the count makes
// the next GatherChain record the chain afresh.
void AimConstraint::Restore()
{
    for (int i = 0; i < _boneCount; ++i)
    {
        Bone& b = _bones[static_cast<size_t>(i)];
        if (GameObject* o = b.object.Get(); o && o->Xform().LocalRotation() == b.written)
        {
            o->Xform().SetLocalRotation(b.base);
        }
    }
    _boneCount = 0;
}

int AimConstraint::GatherChain()
{
    const int wanted = std::clamp(chainLength, 1, kMaxChain);
    int n = 0;
    for (GameObject* o = &Object(); o && n < wanted; o = o->Parent())
    {
        Bone& b = _bones[static_cast<size_t>(n)];
        const Quat now = o->Xform().LocalRotation();
        // A slot counts as new when the chain has grown or its object has changed, for example
        // after reparenting; the old base would belong to another bone.
        if (n >= _boneCount || b.object != o->Ref())
        {
            b.object = o->Ref();
            b.base = now;
        }
        else if (now == b.written)
        {
            // Nobody posed it since our last turn: start again from the pose it had before.
            o->Xform().SetLocalRotation(b.base);
        }
        else
        {
            b.base = now;
        }
        ++n;
    }
    _boneCount = n;
    return n;
}

void AimConstraint::Apply()
{
    _appliedAngle = 0;
    // Runs even when no turn follows, because it also takes off the last one: when the weight
    // drops to 0, bones nobody posed return to base.
    const int n = GatherChain();
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const GameObject* target = aimPoint.Get();
    if (n > 0 && w > 0 && target && glm::dot(aimAxis, aimAxis) > kTiny)
    {
        Vec3 from = Xform().Rotation() * glm::normalize(aimAxis);
        Vec3 to = target->Xform().Position() - Xform().Position();
        if (horizontal)
        {
            from.y = 0;
            to.y = 0;
        }
        if (glm::dot(from, from) > kTiny && glm::dot(to, to) > kTiny)
        {
            from = glm::normalize(from);
            to = glm::normalize(to);
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN.
            const float c = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
            Vec3 axis = glm::cross(from, to);
            float angle = std::acos(c);
            if (glm::dot(axis, axis) < kTiny)
            {
                // Straight ahead needs no turn; straight behind turns about up (or any axis across the aim).
                axis = c > 0 ? kUp : (horizontal ? kUp : Perpendicular(from));
                angle = c > 0 ? 0.0f : angle;
            }
            axis = glm::normalize(axis);
            // The limit cuts first and the weight scales after: 120 degrees with a limit of 90 and
            // a weight of 0.5 gives 45, or 22.5 per bone in a chain of two.
            angle = std::min(angle, glm::radians(std::clamp(limit, 0.0f, 180.0f))) * w;
            if (angle > 0)
            {
                // Turning each bone by the same world rotation, outermost first, turns the tip by the whole angle.
                const Quat share = glm::angleAxis(angle / static_cast<float>(n), axis);
                for (int i = n - 1; i >= 0; --i)
                {
                    Transform& t = _bones[static_cast<size_t>(i)].object.Get()->Xform();
                    t.SetRotation(share * t.Rotation());
                }
                _appliedAngle = glm::degrees(angle);
            }
        }
    }
    for (int i = 0; i < n; ++i)
    {
        Bone& b = _bones[static_cast<size_t>(i)];
        // Read back from the transform once the whole chain is turned, so GatherChain and Restore
        // can test for an exact match.
        b.written = b.object.Get()->Xform().LocalRotation();
    }
}

AimConstraints& AimConstraints::Of(World& world)
{
    if (AimConstraints* s = world.GetService<AimConstraints>())
    {
        return *s;
    }
    return world.AddService(std::make_unique<AimConstraints>());
}

void AimConstraints::Add(AimConstraint& c)
{
    c._depth = 0;
    for (const GameObject* o = c.Object().Parent(); o; o = o->Parent())
    {
        ++c._depth;
    }
    // After every constraint no deeper than this one: outer chains first, equals in the order they went live.
    const auto at =
        std::find_if(_live.begin(), _live.end(), [&c](const AimConstraint* x) { return x->_depth > c._depth; });
    _live.insert(at, &c);
}

void AimConstraints::Remove(AimConstraint& c) { std::erase(_live, &c); }

void AimConstraints::OnLateFrame(float /*dt*/)
{
    // The loop iterates over _live itself, so nothing run from Apply may enable or disable a
    // constraint.
    for (AimConstraint* c : _live)
    {
        c->Apply();
    }
}

void RegisterAimConstraintComponents()
{
    Registry::Instance()
        .Register<AimConstraint>("AimConstraint")
        .Field("weight", &AimConstraint::weight)
        .Field("aimPoint", &AimConstraint::aimPoint)
        .Field("aimAxis", &AimConstraint::aimAxis)
        .Field("horizontal", &AimConstraint::horizontal)
        .Field("limit", &AimConstraint::limit)
        .Field("chainLength", &AimConstraint::chainLength);
}

} // namespace platform
