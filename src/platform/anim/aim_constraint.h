#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{

class AimConstraints;

/// Turns a bone chain so that the tip's aim axis points at an aim point, blended by a weight: 0 keeps the pose the
/// animation gave, 1 aims fully (as far as `limit` lets it). The tip is this component's object; the turn is shared
/// equally by the tip and the `chainLength` − 1 ancestors above it (an upper body: the torso alone, or the torso
/// and the hips). It is applied once a frame after every per-frame hook and tween, on top of whatever pose was set
/// that frame, and never builds up from frame to frame: a bone nothing else poses turns from its own pose as it was
/// before the constraint first touched it. The chains of two constraints must not share a bone.
class AimConstraint : public Component
{
public:
    static constexpr int kMaxChain = 4;

    /// 0..1; values outside are clamped when applied.
    float weight = 0;
    /// Aimed at its world position; null aims at nothing (the pose stays as animated).
    ObjectRef aimPoint;
    /// The tip's own axis that should point at the aim point.
    Vec3 aimAxis{0, 0, 1};
    /// Turns about world up only, as an upper body turns to a target: the aim point's height is ignored.
    bool horizontal = false;
    /// The largest turn in degrees, 0..180, before the weight scales it.
    float limit = 180;
    /// The tip and its ancestors that share the turn, 1..4 (fewer when the chain reaches the scene root).
    int chainLength = 1;

    AimConstraint() = default;
    /// Copies the designer fields; the copy has touched no bone yet.
    AimConstraint(const AimConstraint& other);

    /// Joins the world's AimConstraints.
    void OnEnabled() override;
    /// Leaves them and puts the chain back in the pose it had before this constraint turned it.
    void OnDisabled() override;

    /// Poses the chain for this frame; the AimConstraints service calls it after the frame's hooks.
    void Apply();
    /// The angle in degrees the last Apply turned the chain by, weight included.
    float AppliedAngle() const { return _appliedAngle; }

private:
    friend class AimConstraints;
    struct Bone
    {
        ObjectRef object;
        // The local rotation before this frame's turn, and the one written after it: a bone that still holds what
        // we wrote was not posed again this frame, so it turns from `base` instead of from our own last turn.
        Quat base{1, 0, 0, 0};
        Quat written{1, 0, 0, 0};
    };
    /// Reads the chain's bones and their pose for this frame; returns how many there are.
    int GatherChain();
    void Restore();

    std::array<Bone, kMaxChain> _bones{};
    int _boneCount = 0;
    int _depth = 0;
    float _appliedAngle = 0;
};

/// Every live aim constraint of a world, applied once a frame after the per-frame hooks and tweens, parents' chains
/// before their descendants' so that an inner constraint aims from where the outer one left it.
class AimConstraints final : public Service
{
public:
    /// The world's service, adding it when it has none. Main thread only.
    static AimConstraints& Of(World& world);

    /// Live constraints, in the order they are applied.
    size_t Count() const { return _live.size(); }
    /// Applies every live constraint.
    void OnLateFrame(float dt) override;

private:
    friend class AimConstraint;
    void Add(AimConstraint& c);
    void Remove(AimConstraint& c);

    // A constraint leaves the list in OnDisabled, which runs before it is freed.
    std::vector<AimConstraint*> _live;
};

/// Registers AimConstraint with the component registry.
void RegisterAimConstraintComponents();

} // namespace platform
