/*
 * Runs the parts of a boss fight that both kinds share: state changes, chasing, taking hits and
 * dying. SetBossState is the hub: it draws new timings and starts the animation, IdleStep leads
 * from it back to the chase, and Die ends in Dead, which accepts no further change. A hit flows
 * from Hit through Flash and SetCurrentHealth, then to Die once health reaches zero. The flash and
 * the grey fade write the same material colours, so each completes a running flash before saving
 * colours. The player, the bar and the particles are looked up at each use and may be absent.
 */
#include "enemies/boss_settings.h"

#include "enemies/boss_animator.h"
#include "enemies/heading_search.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/particle_manager.h"
#include "framework/save_keys.h"
#include "framework/spawn.h"
#include "loot/equipmentcontroller.h"
#include "loot/pickups.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

constexpr platform::Color kHitRed{1, 0, 0, 1};
constexpr platform::Color kDeadGrey{0.5f, 0.5f, 0.5f, 1};
constexpr float kTiny = 1e-6f;

// Gives a zero vector for a length too small to divide by, as when the boss stands exactly on the
// player; TurnToward takes that as no direction and keeps the rotation.
platform::Vec3 Normalised(const platform::Vec3& v)
{
    const float len = glm::length(v);
    return len > kTiny ? v / len : platform::Vec3(0);
}

} // namespace

BossAnimator* BossSettings::GetBossAnimator() const { return _bossAnimator.Get(); }

// The division relies on the load check that keeps `_maxHealth` above zero. 30 of 120 gives 25.
float BossSettings::healthPercentage() const { return _currentHealth / _maxHealth * 100.0f; }

// The value is stored as given; the limit to [0, max] is applied in Hit. Without a manager or a
// bar only the display is skipped.
void BossSettings::SetCurrentHealth(float value)
{
    _currentHealth = value;
    EX_GameManager* manager = EX_GameManager::Instance();
    if (platform::Image* fill = manager ? manager->bossFilbar.Get() : nullptr)
    {
        fill->SetFillAmount(_maxHealth > 0 ? _currentHealth / _maxHealth : 0.0f);
    }
}

void BossSettings::SetBossState(game::BossState s)
{
    // Death is for good: a clip's end event or a late call must not bring the body back into the fight.
    if (_bossState == game::BossState::Dead)
    {
        return;
    }
    _bossState = s;
    // Entering the current state again is not filtered out: the flag, both draws and the animation
    // call are all repeated.
    _attacking = s == game::BossState::Attack;
    platform::Random& random = GetWorld().GetRandom();
    _idleTimeTreshold = random.Range(_idleTimeTresholdRange.x, _idleTimeTresholdRange.y);
    _attackRate = random.Range(kAttackRateMin, kAttackRateMax);
    if (BossAnimator* animator = _bossAnimator.Get())
    {
        animator->ManageAnimation(s);
    }
}

void BossSettings::OnCreated()
{
    if (auto* cc = Object().GetComponent<platform::CharacterController>())
    {
        _characterController = cc->Self<platform::CharacterController>();
    }
    if (auto* animator = Object().GetComponent<BossAnimator>())
    {
        _bossAnimator = animator->Self<BossAnimator>();
    }
    // The model's renderers, with room for every colour a flash or the grey fade saves, so that a hit never
    // allocates.
    std::vector<platform::MeshRenderer*> found;
    for (platform::GameObject* child : Object().Children())
    {
        child->GetComponentsInChildren(found, true);
    }
    _meshRenderer.clear();
    // Counts materials, not renderers, because colours are saved per material: two renderers with
    // 3 and 1 materials reserve 4 entries.
    size_t materials = 0;
    for (platform::MeshRenderer* r : found)
    {
        _meshRenderer.push_back(r->Self<platform::MeshRenderer>());
        materials += r->materials.size();
    }
    _saved.reserve(materials);
    _greyFrom.reserve(materials);
}

void BossSettings::OnFirstFrame()
{
    // StoreKill writes this flag. The early return leaves a beaten boss without a state change or
    // any health.
    if (GetWorld().Store().GetInt(keys::BossKilled(_id), 0) == 1)
    {
        if (platform::GameObject* entrance = _bossEnterTrigger.Get())
        {
            entrance->SetActive(false);
        }
        Object().SetActive(false);
        return;
    }
    SetBossState(game::BossState::Idle);
    // Assigned directly instead of through SetCurrentHealth, so the bar's fill is not written
    // here.
    _currentHealth = _maxHealth;
}

platform::GameObject* BossSettings::Player() const
{
    EX_GameManager* manager = EX_GameManager::Instance();
    return manager ? manager->player.Get() : nullptr;
}

// Measures in three dimensions between the two objects' positions, so a height difference counts.
// `distance` is left untouched when the result is false.
bool BossSettings::DistanceToPlayer(float& distance) const
{
    const platform::GameObject* player = Player();
    if (!player)
    {
        return false;
    }
    distance = glm::distance(Xform().Position(), player->Xform().Position());
    return true;
}

void BossSettings::ShowBossBar() const
{
    EX_GameManager* manager = EX_GameManager::Instance();
    if (platform::GameObject* bar = manager ? manager->bossHealthBar.Get() : nullptr)
    {
        bar->SetActive(true);
    }
}

// Each call closes a fraction of the angle that is left, so the turn slows as it nears its
// heading. With a speed of 10, a frame of 0.02 s turns 0.2 of the way; a frame of 0.2 s would give
// 2 and is cut to 1.
void BossSettings::TurnToward(const platform::Vec3& direction, float dt)
{
    if (glm::length(direction) <= kTiny)
    {
        return;
    }
    // The fraction is capped at a whole turn: a long frame must not swing the boss past its heading.
    const float f = std::clamp(_rotationSpeed * dt, 0.0f, 1.0f);
    Xform().SetRotation(glm::slerp(Xform().Rotation(), platform::LookRotation(direction), f));
}

void BossSettings::LookAtPlayer()
{
    if (const platform::GameObject* player = Player())
    {
        TurnToward(Normalised(player->Xform().Position() - Xform().Position()), GetWorld().Clock().deltaTime);
    }
}

void BossSettings::ChaseStep(float dt)
{
    const platform::GameObject* player = Player();
    if (!player)
    {
        return;
    }
    _targetPosition = player->Xform().Position();
    // The heading is found from the position before the move and applied after it. The walk itself
    // follows the current facing, so the boss curves toward a new heading instead of sidestepping.
    const platform::Vec3 heading = FindBestEscapeDirection(Normalised(_targetPosition - Xform().Position()));
    if (platform::CharacterController* cc = _characterController.Get())
    {
        // The boss walks on the ground it stands on: sliding round a rock must not lift it onto the rock.
        const float height = Xform().Position().y;
        cc->Move(Xform().Forward() * _moveSpeed * dt);
        platform::Vec3 p = Xform().Position();
        p.y = height;
        Xform().SetPosition(p);
    }
    TurnToward(heading, dt);
}

// With a pause of 1.5 s and frames of 0.5 s, the third call starts the chase. Time beyond the
// pause is dropped, and the counter is zeroed here because SetBossState does not touch it.
void BossSettings::IdleStep(float dt)
{
    LookAtPlayer();
    _idleTime += dt;
    if (_idleTime >= _idleTimeTreshold)
    {
        _idleTime = 0;
        SetBossState(game::BossState::Chase);
    }
}

platform::Vec3 BossSettings::FindBestEscapeDirection(const platform::Vec3& currentDirection) const
{
    return HeadingSearch::Find(GetWorld(), Xform().Position(), currentDirection);
}

void BossSettings::Hit(float damage)
{
    // NaN has to be stopped here: it would pass through the clamp below, and the test for zero
    // health would then never be true.
    if (!IsAlive() || std::isnan(damage))
    {
        return;
    }
    Flash();
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->EnemyHitParticle, Xform().Position(), platform::Quat(1, 0, 0, 0),
                               kHitEffectTime);
    }
    // 5 health less 10 damage is kept at 0, which leads to Die. A negative damage heals, up to the
    // maximum.
    SetCurrentHealth(std::clamp(_currentHealth - damage, 0.0f, _maxHealth));
    if (_currentHealth <= 0)
    {
        Die();
    }
}

void BossSettings::Flash()
{
    // A flash still showing puts its colours back first, so this one saves the boss's own.
    if (_flashRestore.IsActive())
    {
        // Completing the delay, rather than dropping it, is what runs RestoreColors. Otherwise the
        // red would be saved as the boss's own colour and stay for good.
        _flashRestore.Complete();
    }
    _saved.clear();
    for (const platform::Handle<platform::MeshRenderer>& handle : _meshRenderer)
    {
        platform::MeshRenderer* mesh = handle.Get();
        if (!mesh)
        {
            continue;
        }
        for (size_t i = 0; i < mesh->materials.size(); ++i)
        {
            _saved.push_back({handle, static_cast<int>(i), mesh->materials[i].color});
            mesh->materials[i].color = kHitRed;
        }
    }
    // The callback holds a handle instead of `this`, so a boss destroyed before the delay ends is
    // simply not found.
    const platform::Handle<BossSettings> self = Self<BossSettings>();
    _flashRestore = GetWorld()
                        .Tweens()
                        .Delay(kFlashSeconds, platform::TweenTarget(Object().Ref()))
                        .OnComplete(
                            [self]
                            {
                                if (BossSettings* boss = self.Get())
                                {
                                    boss->RestoreColors();
                                }
                            });
}

// Each colour goes back by renderer and slot, and a renderer or slot that no longer exists is
// skipped. Emptying the list makes a second call do nothing.
void BossSettings::RestoreColors()
{
    for (const SavedColor& s : _saved)
    {
        if (platform::MeshRenderer* mesh = s.mesh.Get())
        {
            if (platform::Material* m = mesh->GetMaterial(s.slot))
            {
                m->color = s.color;
            }
        }
    }
    _saved.clear();
}

void BossSettings::FadeToGrey()
{
    if (_flashRestore.IsActive())
    {
        _flashRestore.Complete();
    }
    // The start colours form one flat list, ordered by renderer and then by material. The tween
    // below counts `k` through the same order, so the two loops must stay alike.
    _greyFrom.clear();
    for (const platform::Handle<platform::MeshRenderer>& handle : _meshRenderer)
    {
        if (const platform::MeshRenderer* mesh = handle.Get())
        {
            for (const platform::Material& m : mesh->materials)
            {
                _greyFrom.push_back(m.color);
            }
        }
    }
    const platform::Handle<BossSettings> self = Self<BossSettings>();
    GetWorld().Tweens().Float(
        0.0f, 1.0f, kGreySeconds,
        [self](float t)
        {
            BossSettings* boss = self.Get();
            if (!boss)
            {
                return;
            }
            size_t k = 0;
            for (const platform::Handle<platform::MeshRenderer>& handle : boss->_meshRenderer)
            {
                platform::MeshRenderer* mesh = handle.Get();
                if (!mesh)
                {
                    continue;
                }
                for (platform::Material& m : mesh->materials)
                {
                    if (k < boss->_greyFrom.size())
                    {
                        // Mixes from the saved start colour, not the current one, so the steps do
                        // not compound: a channel at 1.0 stands at 0.75 halfway and ends at 0.5.
                        m.color = glm::mix(boss->_greyFrom[k], kDeadGrey, t);
                    }
                    ++k;
                }
            }
        },
        platform::TweenTarget(Object().Ref()));
}

void BossSettings::StoreKill()
{
    // The kill and what it gives are stored together: a boss gone for good whose reward was lost on the way (the
    // game closed or the scene left while the item still flew) could never be beaten again for it. The item still
    // announces the unlock when it reaches the player.
    platform::KeyValueStore& store = GetWorld().Store();
    // The transaction lives until the function returns, so it spans both writes.
    platform::StoreTransaction transaction(store);
    store.SetInt(keys::BossKilled(_id), 1);
    store.SetInt(_bossRewards == BossRewards::Laser ? keys::LaserActive : keys::JetPackActive, 1);
}

void BossSettings::DropLoot()
{
    const platform::Vec3 at = Xform().Position();
    const platform::Quat none(1, 0, 0, 0);
    // Ten pickups worth the boss's income between them.
    const float each = static_cast<float>(_income) / static_cast<float>(kDnaDrops);
    if (const platform::GameObject* dna = _dnaTemplate3d.Get())
    {
        for (int i = 0; i < kDnaDrops; ++i)
        {
            platform::GameObject* pickup = Spawn(dna, at, none);
            if (Dna3dController* value = pickup ? pickup->GetComponent<Dna3dController>() : nullptr)
            {
                value->SetValue(each);
            }
        }
    }
    platform::GameObject* item = Spawn(_equipmentTemplate.Get(), at, none);
    if (Equipmentcontroller* reward = item ? item->GetComponent<Equipmentcontroller>() : nullptr)
    {
        reward->SetBossRewards(_bossRewards);
    }
}

void BossSettings::Die()
{
    if (!IsAlive())
    {
        return;
    }
    // The kill is stored before any event is raised or loot spawned, so whatever those set off
    // finds it already recorded.
    StoreKill();
    FadeToGrey();
    // The boss's glow goes out with it: lit by its own light, the grey body would still read as alive.
    _lights.clear();
    Object().GetComponentsInChildren(_lights);
    for (platform::Light* light : _lights)
    {
        light->SetEnabled(false);
    }
    // From here IsAlive is false. It precedes both events and the loot, so a handler that calls
    // Hit or Die again returns at once instead of paying out twice.
    SetBossState(game::BossState::Dead);
    EventManager::OnEnemyDead.Raise();
    DropLoot();
    EventManager::OnBossDead.Raise();
    if (platform::CharacterController* cc = _characterController.Get())
    {
        cc->SetEnabled(false);
    }
    // Only this component is switched off, not the object, so the grey body stays in the scene.
    SetEnabled(false);
}

} // namespace game
