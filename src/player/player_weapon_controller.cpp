#include "player/player_weapon_controller.h"

#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "economy/weapon_manager.h"
#include "economy/weapon_so.h"
#include "framework/audio_manager.h"
#include "framework/event_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "framework/save_keys.h"
#include "framework/targets.h"
#include "platform/anim/aim_constraint.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "player/bullet_behaviour.h"
#include "player/laser_controller.h"
#include "player/player_animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

namespace
{

/// Used when the stored laser upgrades make no sense as a damage (not a number, infinite, below zero).
constexpr float kFallbackLaserDamage = 1.0f;

/// A target that can still be aimed at: not gone, not on its way out, not switched off (given back to a pool).
platform::GameObject* Present(platform::ObjectRef ref)
{
    platform::GameObject* o = ref.Get();
    return o && !o->IsDestroying() && o->ActiveInHierarchy() ? o : nullptr;
}

void PlaySound(const char* name)
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->Play(name);
    }
}

void StopSound(const char* name)
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->Stop(name);
    }
}

} // namespace

platform::GameObject* PlayerWeaponController::target() const { return _target.Get(); }

void PlayerWeaponController::SetTarget(platform::GameObject* t)
{
    _target = t ? t->Ref() : platform::ObjectRef();
    if (PlayerAnimator* animator = _playerAnimator.Get())
    {
        animator->SetTarget(_target);
    }
}

void PlayerWeaponController::ClearTarget() { SetTarget(nullptr); }

bool PlayerWeaponController::LaserMode() const { return _laserController.Get() && _miningTool && _targetOre; }

void PlayerWeaponController::SetMiningLaser(bool on)
{
    _miningTool = on;
    platform::GameObject* gun = _currentGun.Get();
    if (!gun || gun->Xform().ChildCount() < 2)
    {
        return;
    }
    platform::GameObject& tool = gun->Xform().Child(1).Object();
    tool.SetActive(on);
    LaserController* laser = _laserController.Get();
    if (laser && tool.Xform().ChildCount() > 0)
    {
        // Riding on the mount keeps the beam at the tool's tip while the arm swings and the upper body turns.
        platform::GameObject& mount = tool.Xform().Child(0).Object();
        laser->Object().SetParent(&mount, false);
        laser->Xform().SetLocalPosition(platform::Vec3(0));
        laser->Xform().SetLocalRotation(platform::Quat(1, 0, 0, 0));
    }
}

void PlayerWeaponController::OnCreated()
{
    if (LaserController* laser = Object().GetComponentInChildren<LaserController>(true))
    {
        _laserController = laser->Self<LaserController>();
    }
    if (PlayerAnimator* animator = Object().GetComponent<PlayerAnimator>())
    {
        _playerAnimator = animator->Self<PlayerAnimator>();
    }
    std::vector<platform::AimConstraint*> constraints;
    Object().GetComponentsInChildren(constraints, true);
    _aimConstraints.clear();
    for (platform::AimConstraint* c : constraints)
    {
        _aimConstraints.push_back(c->Self<platform::AimConstraint>());
    }
    // As set in the scene: a first target does not wait a whole interval for its first shot.
    _fireRateTimer = 1.0f / _fireRate;
    _found.reserve(64);
}

void PlayerWeaponController::OnEnabled()
{
    EventManager::OnOxygenEmpty.Subscribe(this, &PlayerWeaponController::OnOxygenEmpty);
    EventManager::OnPlayerDead.Subscribe(this, &PlayerWeaponController::OnOxygenEmpty);
    EventManager::OnEnemyDead.Subscribe(this, &PlayerWeaponController::TargetOutOfRange);
}

void PlayerWeaponController::OnDisabled()
{
    EventManager::OnOxygenEmpty.Unsubscribe(this, &PlayerWeaponController::OnOxygenEmpty);
    EventManager::OnPlayerDead.Unsubscribe(this, &PlayerWeaponController::OnOxygenEmpty);
    EventManager::OnEnemyDead.Unsubscribe(this, &PlayerWeaponController::TargetOutOfRange);
}

void PlayerWeaponController::OnFirstFrame()
{
    StopSound("Ambient");
    PlaySound("AmbientAction");

    WeaponManager* weapons = WeaponManager::Instance();
    _weaponSo = weapons ? weapons->CurrentWeaponSO() : nullptr;
    // The gun follows the weapon the manager settled on, which has already checked the stored index; without a
    // manager the stored index is checked against the guns there are.
    int index = _weaponSo ? weapons->SelectedIndex() : GetWorld().Store().GetInt(keys::SelectedWeapon, 0);
    platform::GameObject* guns = _guns.Get();
    const int gunCount = guns ? guns->Xform().ChildCount() : 0;
    if (index < 0 || index >= gunCount)
    {
        index = 0;
    }
    _currentGun = {};
    _bulletSpawnPoint = {};
    for (int i = 0; i < gunCount; ++i)
    {
        platform::GameObject& gun = guns->Xform().Child(i).Object();
        gun.SetActive(i == index);
        if (i == index)
        {
            _currentGun = gun.Ref();
            if (gun.Xform().ChildCount() > 0)
            {
                _bulletSpawnPoint = gun.Xform().Child(0).Object().Ref();
            }
        }
    }

    if (_weaponSo)
    {
        _range = _weaponSo->baseRange;
        _damage = static_cast<float>(_weaponSo->baseDamage);
        _fireRate = _weaponSo->baseFireRate;
    }
    _outOffRange = (_range + 0.5f) * 1.1f;

    const DPManager* dp = DPManager::Instance();
    SetMiningLaser(dp && dp->LaserActive());

    const PlayerStatManager* stats = PlayerStatManager::Instance();
    _laserDamage = stats ? stats->LaserDamage() : kFallbackLaserDamage;
    if (!std::isfinite(_laserDamage) || _laserDamage < 0)
    {
        _laserDamage = kFallbackLaserDamage;
    }
}

void PlayerWeaponController::BlendAim(float goal, float dt)
{
    const float f = std::clamp(dt * _lookAtSpeed, 0.0f, 1.0f);
    for (const auto& h : _aimConstraints)
    {
        if (platform::AimConstraint* c = h.Get())
        {
            c->weight += (goal - c->weight) * f;
        }
    }
}

void PlayerWeaponController::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    platform::GameObject* t = Present(_target);
    if (!t)
    {
        // Gone without being let go (destroyed, or switched off): nothing to deselect, detection starts again.
        if (!_target.IsNull())
        {
            ClearTarget();
        }
        BlendAim(0, dt);
        DetectTarget();
        return;
    }
    if (IsObstructed(*t))
    {
        TargetOutOfRange();
        return;
    }

    IDamageable* damageable = t->GetComponent<IDamageable>();
    if (LaserMode() && damageable)
    {
        damageable->Hit(_laserDamage * dt);
    }
    _fireRateTimer += dt;
    if (_fireRateTimer >= 1.0f / _fireRate)
    {
        _fireRateTimer = 0;
        if (damageable && !LaserMode())
        {
            Fire(*t);
        }
    }
    // The hit above may have ended the target (a mined-out deposit bursts); what follows only needs its position.
    BlendAim(1, dt);
    const platform::Vec3 at = t->Xform().Position();
    if (platform::GameObject* look = _lookAtPoint.Get())
    {
        look->Xform().SetPosition(at + platform::Vec3(0, 1, 0));
    }
    if (glm::distance(Xform().Position(), at) > _outOffRange)
    {
        TargetOutOfRange();
    }
}

void PlayerWeaponController::Fire(platform::GameObject& t)
{
    PlaySound("Fire");
    if (PlayerAnimator* animator = _playerAnimator.Get())
    {
        animator->ManageFireAnimation();
    }
    platform::GameObject* spawn = _bulletSpawnPoint.Get();
    const platform::Vec3 from = spawn ? spawn->Xform().Position() : Xform().Position() + platform::Vec3(0, 1, 0);
    const platform::Vec3 forward = spawn ? spawn->Xform().Forward() : Xform().Forward();
    if (ObjectPool* pool = ObjectPool::Instance())
    {
        platform::GameObject* bullet =
            pool->GetPooledObject(_bulletTemplate, from, platform::Quat(1, 0, 0, 0), nullptr, forward);
        if (BulletBehaviour* b = bullet ? bullet->GetComponent<BulletBehaviour>() : nullptr)
        {
            b->FireBullet(t.Ref(), _damage);
        }
    }
    if (spawn)
    {
        if (ParticleManager* particles = ParticleManager::Instance())
        {
            particles->InsParticleParent(particles->BulletMuzzleParticle, spawn, kMuzzleFlashTime);
        }
    }
}

void PlayerWeaponController::DetectTarget()
{
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(GetWorld());
    const platform::Vec3 here = Xform().Position();
    physics.OverlapSphere(here, _range, _enemyLayer.value, _found);
    if (_miningTool && _found.empty())
    {
        _targetOre = true;
        physics.OverlapSphere(here, _range, _oreLayer.value, _found);
    }
    else
    {
        // Creatures always win over ore.
        _targetOre = false;
    }
    platform::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (platform::Collider* c : _found)
    {
        platform::GameObject& candidate = c->Object();
        // Only a strictly nearer candidate could replace the choice, so the line of sight, the dear part, is
        // looked at only for those: the same choice as looking at every candidate, for a few casts instead of all.
        const float d = glm::distance(candidate.Xform().Position(), here);
        if (d >= bestDistance || IsObstructed(candidate))
        {
            continue;
        }
        best = &candidate;
        bestDistance = d;
    }
    if (best)
    {
        TargetSelected(*best);
    }
}

bool PlayerWeaponController::IsObstructed(const platform::GameObject& t) const
{
    const platform::Vec3 up(0, kSightHeight, 0);
    return platform::CollisionWorld::Of(GetWorld())
        .Linecast(Xform().Position() + up, t.Xform().Position() + up, _obstacleLayer.value);
}

void PlayerWeaponController::TargetSelected(platform::GameObject& selectedTarget)
{
    SetTarget(&selectedTarget);
    if (ISelectable* s = selectedTarget.GetComponent<ISelectable>())
    {
        s->Selected();
    }
    if (LaserMode())
    {
        _laserController->Active(selectedTarget);
        PlaySound("Laser");
    }
}

void PlayerWeaponController::TargetOutOfRange()
{
    if (platform::GameObject* t = _target.Get())
    {
        if (ISelectable* s = t->GetComponent<ISelectable>())
        {
            s->Deselected();
        }
        // Let go even without an ISelectable: a held target that can never be dropped would be shot at for ever.
        ClearTarget();
    }
    if (LaserMode())
    {
        _laserController->Deactive();
        StopSound("Laser");
    }
}

void PlayerWeaponController::OnOxygenEmpty()
{
    TargetOutOfRange();
    SetEnabled(false);
}

} // namespace game
