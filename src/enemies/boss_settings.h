#pragma once

#include "loot/boss_rewards.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/tween.h"

#include <cstdint>
#include <vector>

namespace platform
{
class CharacterController;
class Light;
class MeshRenderer;
} // namespace platform

namespace game
{

class BossAnimator;

/// Where a boss's fight stands.
enum class BossState : int32_t
{
    Idle = 0,
    Chase = 1,
    Attack = 2,
    Dead = 3,
};

/// What every boss shares: its stats, its state, its health on the screen-wide boss bar, the red flash of a hit,
/// death for good (stored under "BossKilled" + id) with its DNA shower and reward item, the search for a free
/// chase heading and the turn toward the player. The melee and ranged bosses build their fights on it.
class BossSettings : public platform::Component
{
public:
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kHitEffectTime = 2;
    static constexpr float kGreySeconds = 0.5f;
    /// The DNA shower: this many pickups, worth `_income` together.
    static constexpr int kDnaDrops = 10;
    /// Range of the ranged boss's chase leg, drawn at every state change.
    static constexpr float kAttackRateMin = 2;
    static constexpr float kAttackRateMax = 4;

    // Designer fields.
    /// Damage of a melee blow and of each projectile.
    float _attackDamage = 10;
    /// Seconds; redrawn at every state change.
    float _attackRate = 1;
    float _maxHealth = 100;
    /// Units per second.
    float _moveSpeed = 5;
    /// Turning factor per second (the fraction turned in a frame is this times the frame time).
    float _rotationSpeed = 10;
    /// Total DNA dropped at death.
    int32_t _income = 100;
    /// Names the boss in its stored kill key.
    int32_t _id = 0;
    /// Seconds (min, max) of the pause between chases.
    platform::Vec2 _idleTimeTresholdRange{1, 2};
    BossRewards _bossRewards = BossRewards::Jetpack;
    /// The reward item made at death.
    platform::ObjectRef _equipmentTemplate;
    /// The DNA pickup made ten times at death.
    platform::ObjectRef _dnaTemplate3d;
    /// The boss area's entrance, switched off with the boss once it is killed for good.
    platform::ObjectRef _bossEnterTrigger;

    /// Health as a percentage of the maximum.
    float healthPercentage() const;
    float currentHealth() const { return _currentHealth; }
    /// Stores the health and sets the boss bar's fill to its fraction of the maximum.
    void SetCurrentHealth(float value);
    float damage() const { return _attackDamage; }
    void SetDamage(float value) { _attackDamage = value; }
    game::BossState BossState() const { return _bossState; }
    /// The state setter every change goes through: `_attacking`, a new idle pause from the range, a new attack
    /// rate in [2, 4] s, and the state's animation. Once Dead it changes nothing.
    void SetBossState(game::BossState s);

    /// A hit: the red flash, the hit effect, the health (kept to [0, max]) and death at zero. A dead boss takes
    /// nothing more, and a damage that is not a number does nothing.
    void Hit(float damage);
    /// False once dead: bullets still on their way turn away.
    bool IsAlive() const { return _bossState != game::BossState::Dead; }
    /// Death for good: the stored kill (with the reward it gives, in one commit), the grey body, the DNA shower
    /// and the reward item, OnEnemyDead and OnBossDead; then the boss stops. Once only.
    void Die();
    /// The chase heading: `currentDirection` when its 2-unit ray is clear, else the first clear one turning one
    /// way in 10° steps, else the one whose obstacle is farthest (the earliest of equals).
    platform::Vec3 FindBestEscapeDirection(const platform::Vec3& currentDirection) const;
    /// Turns toward the player by the frame's fraction of `_rotationSpeed`.
    void LookAtPlayer();
    /// The Idle state (animation events call it).
    void Idle() { SetBossState(game::BossState::Idle); }

    float IdleTime() const { return _idleTime; }
    float IdleTimeTreshold() const { return _idleTimeTreshold; }
    float AttackRate() const { return _attackRate; }
    bool Attacking() const { return _attacking; }
    BossAnimator* GetBossAnimator() const;

    /// The renderers of the model, the animator and the character controller.
    void OnCreated() override;
    /// A boss killed before is switched off with its entrance; else Idle at full health.
    void OnFirstFrame() override;

protected:
    /// The player's object, or null.
    platform::GameObject* Player() const;
    /// True, with the distance, when there is a player to measure to.
    bool DistanceToPlayer(float& distance) const;
    /// Shows the boss bar (the fight has begun).
    void ShowBossBar() const;
    /// The chase step both bosses share: the target is the player's position, the heading the free one toward
    /// it; the boss walks along its forward and turns toward the heading.
    void ChaseStep(float dt);
    /// Counts the idle pause; at its end the chase starts again.
    void IdleStep(float dt);

    float _idleTime = 0;
    float _currentHealth = 0;
    float _idleTimeTreshold = 0;
    bool _attacking = false;
    game::BossState _bossState = game::BossState::Idle;
    platform::Vec3 _targetPosition{0};
    platform::Handle<BossAnimator> _bossAnimator;
    platform::Handle<platform::CharacterController> _characterController;

private:
    struct SavedColor
    {
        platform::Handle<platform::MeshRenderer> mesh;
        int slot = 0;
        platform::Color color{1};
    };

    void TurnToward(const platform::Vec3& direction, float dt);
    void Flash();
    void RestoreColors();
    void FadeToGrey();
    void StoreKill();
    void DropLoot();

    /// The model's renderers: the boss's one skinned mesh, made here of several primitive parts.
    std::vector<platform::Handle<platform::MeshRenderer>> _meshRenderer;
    std::vector<SavedColor> _saved;
    std::vector<platform::Color> _greyFrom;
    std::vector<platform::Light*> _lights;
    platform::Tween _flashRestore;
};

} // namespace game
