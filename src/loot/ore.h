#pragma once

#include "framework/targets.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace game
{

/// One ore piece out of a deposit (or a chest): it hops to a random spot beside where it was made, waits, flies
/// into the player and credits its gems, then shrinks away.
class Ore : public platform::Component
{
public:
    /// The hop: 1.5 units out, 3 high, 0.5 s.
    static constexpr float kHopDistance = 1.5f;
    static constexpr float kHopPower = 3.0f;
    static constexpr float kHopSeconds = 0.5f;
    /// The wait after the hop.
    static constexpr float kWaitSeconds = 0.5f;
    /// The flight into the player, to one unit above its feet.
    static constexpr float kFlySeconds = 0.3f;
    static constexpr float kShrinkSeconds = 0.2f;

    // Designer fields.
    /// Parent of the three piece models, one per type in OreType order.
    platform::ObjectRef _oreParent;
    /// Gems credited on arrival.
    float _value = 1;
    OreType _oreType = OreType::Ore1;

    OreType oreType() const { return _oreType; }
    /// The type setter: that type's gems per piece and model, turned at random.
    void SetOreType(OreType type);
    /// Gems credited on arrival (chests set their own).
    void SetValue(float value) { _value = value; }
    float Value() const { return _value; }

    void OnCreated() override;
    /// Starts the first hop, once whoever made the piece has put it in place.
    void OnFirstFrame() override;
    /// A piece the pool hands out again hops from where it was put.
    void OnEnabled() override;

private:
    void Hop();
    void FlyToPlayer();
    void Arrive();

    platform::Vec3 _scale{1};
    bool _hopped = false;
};

} // namespace game
