#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"

#include <vector>

namespace platform
{
class AimConstraint;
class Collider;
class GameObject;
} // namespace platform

namespace game
{

class LaserController;
class PlayerAnimator;
struct WeaponSO;

/// The character's weapon, which needs no aiming by hand: every frame it looks for the nearest creature in range
/// that it can see, locks on to it, turns the upper body to it through the rig's aim constraints and fires homing
/// bullets at the selected weapon's rate. With the mining laser won and no creature in range it locks on to the
/// nearest visible ore deposit instead and burns it with the beam. A lock is taken within the weapon's range and
/// kept until beyond (range + 0.5) × 1.1; anything on the obstacle layer across the line between the two, one unit
/// above the ground, hides a target. Stops for the rest of the scene on OnOxygenEmpty and OnPlayerDead.
class PlayerWeaponController : public platform::Component
{
public:
    /// The line of sight runs this high above the player's and the target's positions.
    static constexpr float kSightHeight = 1.0f;
    /// How long a muzzle flash stays out.
    static constexpr float kMuzzleFlashTime = 2.0f;

    // Designer fields.
    /// Parent of the gun models: child i is the gun of weapon i. Each gun's child 0 is where bullets leave, its
    /// child 1 the mining tool, whose child 0 is the laser's mount.
    platform::ObjectRef _guns;
    /// Where the aim constraints aim; placed one unit above the target.
    platform::ObjectRef _lookAtPoint;
    /// The bullet template, served by the object pool.
    platform::ObjectRef _bulletTemplate;
    /// Rate at which the aim constraints' weights follow the lock, per second.
    float _lookAtSpeed = 10;
    platform::LayerMask _enemyLayer;
    platform::LayerMask _obstacleLayer;
    platform::LayerMask _oreLayer;
    /// Detection radius; the selected weapon's replaces it before the first frame.
    float _range = 10;
    /// Damage of one bullet; the selected weapon's replaces it.
    float _damage = 1;
    /// Shots per second; the first shot waits 1 / this as set here, and the weapon's rate then replaces it.
    float _fireRate = 1;

    /// The locked target, or null.
    platform::GameObject* target() const;
    /// Locks on to `t` (null: none) and tells the animator.
    void SetTarget(platform::GameObject* t);
    platform::GameObject* GetCurrentTarget() const { return target(); }

    /// The mining laser is unlocked and mounted.
    bool miningLaser() const { return _miningTool; }
    /// Mounts or unmounts the laser: shows or hides the current gun's mining tool and moves the laser onto its
    /// mount.
    void SetMiningLaser(bool on);

    /// Finds and locks on to the nearest visible creature in range, or with the laser and no creature the nearest
    /// visible deposit; a candidate replaces the one chosen only when strictly nearer.
    void DetectTarget();
    /// True when something on the obstacle layer lies on the line one unit above the player and the target.
    bool IsObstructed(const platform::GameObject& t) const;
    /// Locks on: the target's Selected(), and in laser mode the beam and the sound "Laser".
    void TargetSelected(platform::GameObject& selectedTarget);
    /// Lets the target go (its Deselected()), and in laser mode stops the beam and the sound "Laser".
    void TargetOutOfRange();
    /// Lets the target go and stops the weapon for the rest of the scene.
    void OnOxygenEmpty();

    /// True while the lock is on a deposit with the laser (the beam burns it instead of bullets).
    bool LaserMode() const;
    float Range() const { return _range; }
    float OutOfRange() const { return _outOffRange; }
    float Damage() const { return _damage; }
    float FireRate() const { return _fireRate; }
    float LaserDamage() const { return _laserDamage; }
    float FireRateTimer() const { return _fireRateTimer; }
    /// The gun model of the selected weapon, or null.
    platform::GameObject* CurrentGun() const { return _currentGun.Get(); }

    /// Finds the laser, the animator and the rig's aim constraints, and primes the first shot.
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    /// Switches the ambience, reads the selected weapon and its gun, its range, damage and rate, the laser.
    void OnFirstFrame() override;
    /// The weapon step.
    void OnFrame() override;

private:
    void Fire(platform::GameObject& t);
    void BlendAim(float goal, float dt);
    /// Back to no target without letting anything go (the target vanished).
    void ClearTarget();

    platform::ObjectRef _target;
    platform::Handle<LaserController> _laserController;
    platform::Handle<PlayerAnimator> _playerAnimator;
    std::vector<platform::Handle<platform::AimConstraint>> _aimConstraints;
    platform::ObjectRef _currentGun;
    platform::ObjectRef _bulletSpawnPoint;
    const WeaponSO* _weaponSo = nullptr;
    float _outOffRange = 11.55f;
    float _laserDamage = 1;
    float _fireRateTimer = 0;
    bool _miningTool = false;
    bool _targetOre = false;
    // The sphere search's results, kept so that a frame's search allocates nothing.
    std::vector<platform::Collider*> _found;
};

} // namespace game
