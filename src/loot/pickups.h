#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game
{

/// The flight every 3D pickup makes from where its loot came out: a hop to a random spot 1.5 units beside it, a
/// wait, a flight into the player (riding under the player's transform, so it arrives however the player moves),
/// the credit, and a shrink before it goes. It starts before the pickup's first frame, and again each time the
/// object pool hands the pickup out anew.
class FlyingPickup : public platform::Component
{
public:
    static constexpr float kHopDistance = 1.5f;
    static constexpr float kHopPower = 3;
    static constexpr float kHopSeconds = 0.5f;
    /// Where it flies to, in the player's space.
    static constexpr platform::Vec3 kArrival{0, 1, 0};
    static constexpr float kFlySeconds = 0.3f;
    static constexpr float kShrinkSeconds = 0.2f;

    /// Keeps the size the pickup is made at, to come back to it when re-used.
    void OnCreated() override;
    /// The flight of a newly made pickup.
    void OnFirstFrame() override;
    /// The flight of a pickup the pool hands out again.
    void OnEnabled() override;

protected:
    /// Seconds between the hop and the flight.
    virtual float WaitSeconds() = 0;
    /// What arriving at the player credits.
    virtual void Credit() = 0;
    /// Back to the designer's values before the pickup goes, so that a re-used one starts as a new one.
    virtual void ResetForReuse() {}
    /// Once it has shrunk away, just before it goes (the boss reward item unlocks only then).
    virtual void Shrunk() {}

private:
    void Launch();
    void FlyToPlayer();
    void Arrive();

    platform::Vec3 _scale{1};
    bool _launched = false;
};

/// A DNA pickup: credits `_value` DNA with the DNA burst.
class Dna3dController : public FlyingPickup
{
public:
    static constexpr float kMinWait = 0.5f;
    static constexpr float kMaxWait = 1.0f;
    static constexpr float kEffectTime = 2;

    // Designer field.
    /// DNA credited on arrival.
    float _value = 1;

    /// DNA credited on arrival (bosses set theirs right after making the pickup).
    void SetValue(float value) { _value = value; }
    float Value() const { return _value; }

    void OnCreated() override;

protected:
    /// Uniform in [0.5, 1] s, so a handful dropped together arrive spread out.
    float WaitSeconds() override;
    void Credit() override;
    void ResetForReuse() override { _value = _designValue; }

private:
    float _designValue = 1;
};

/// A key pickup: credits exactly one key.
class Key : public FlyingPickup
{
public:
    static constexpr float kWait = 0.5f;

protected:
    float WaitSeconds() override { return kWait; }
    void Credit() override;
};

/// A fuel pickup: credits exactly one fuel, and tells the rover's marker there is fuel to bring.
class Fuel : public FlyingPickup
{
public:
    static constexpr float kWait = 0.5f;

protected:
    float WaitSeconds() override { return kWait; }
    void Credit() override;
};

} // namespace game
