#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/colliders.h"

#include <cstdint>

namespace game
{

class CheatManager;

/// Which conveyor the runner stands on.
enum class PlatformStates : int32_t
{
    none = 0,
    backward = 1,
    forward = 2,
    left = 3,
    right = 4,
};

/// The runner stage's character: runs forward on its own through its rigid body, is steered sideways by dragging
/// a finger, rides conveyor strips, fires pooled bullets at the runner fire rate, and reacts to what its collider
/// touches (gates, obstacles and finish walls through IInteractable, money blocks, conveyors and the end trigger).
/// Moves and shoots only while the game is in Play.
class PlayerController : public platform::Component
{
public:
    /// Per-second rate at which the sideways velocity eases to its target.
    static constexpr float kSteerRate = 14;
    /// Per-second rate at which the forward speed recovers after an obstacle.
    static constexpr float kRecoverRate = 5;
    /// The recovery ends, snapping to the run speed, above this share of it.
    static constexpr float kRecovered = 0.9f;
    /// What a finish-wall money block is worth.
    static constexpr float kFinMoney = 25;
    /// Seconds from the end trigger to the win.
    static constexpr float kEndWinDelay = 1;

    // Designer fields.
    /// Half-width of the track: x stays within ±clampValue.
    float clampValue = 4;
    bool canMove = true;
    bool canShoot = true;
    /// Sideways sensitivity per pixel of drag; copied to currentSpeedSideways when first enabled.
    float runSpeedSideways = 1;
    /// Forward speed, units per second; copied to currentSpeed when first enabled.
    float runSpeed = 8;
    /// While set, the forward speed recovers towards runSpeed.
    bool ObstacleHit = false;
    /// Speed factor on a backward conveyor.
    float slowFactor = 0.7f;
    /// Speed factor on a forward conveyor.
    float boostFactor = 1.5f;
    /// Sideways push of a left or right conveyor, units per second.
    float RLPlatformSpeed = 12;
    /// The current conveyor's speedFactor; 1 off every conveyor.
    float currentPlatformFactor = 1;
    PlatformStates platformState = PlatformStates::none;
    /// The muzzle: bullets start at its world position.
    platform::ObjectRef BulletSpawnPos;
    /// The pooled bullet.
    platform::ObjectRef BulletTemplate;
    /// Share of the forward speed left right after the runner runs into an obstacle; it then recovers. 1 turns
    /// the stumble off.
    float obstacleSlowFactor = 0.4f;

    /// Working sideways sensitivity and forward speed.
    float currentSpeedSideways = 0;
    float currentSpeed = 0;

    /// The first time: copies the run values and finds the rigid body.
    void OnEnabled() override;
    /// Moves and shoots in Play; the S key toggles the body's kinematic flag in any state; keeps x on the track.
    void OnFrame() override;
    void OnTriggerEntered(platform::Collider& other) override;
    void OnTriggerStayed(platform::Collider& other) override;
    void OnTriggerLeft(platform::Collider& other) override;

    /// The body the controller drives (null when the object has none).
    platform::RigidBody* Body() const { return playerRb.Get(); }
    /// The fire accumulator; a shot at 1.
    float ShootTimer() const { return shootTimer; }
    /// This frame's steering input.
    platform::Vec3 Delta() const { return delta; }

    /// The forward factor f and sideways push s of a conveyor state (f 1 and s 0 off every conveyor).
    static float ForwardFactor(PlatformStates state, float slow, float boost, float platformFactor);
    static float SidewaysPush(PlatformStates state, float rlSpeed, float platformFactor);

private:
    void Move(float dt);
    /// 2 while the test panel's speed mode is on, else 1.
    float SpeedMultiplier();
    void Shoot(float dt);
    void Stumble();
    void ReachEnd(platform::Collider& end);
    void CollectMoney(platform::Collider& money);

    platform::Vec3 delta{0};
    platform::Handle<platform::RigidBody> playerRb;
    float shootTimer = 0.5f;
    platform::Handle<CheatManager> _cheats;
    bool _cheatsLooked = false;
    bool _firstEnableDone = false;
};

} // namespace game
