#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <array>
#include <cstdint>

namespace platform
{
class CharacterController;
class Image;
} // namespace platform

namespace game
{

class EnemyAnimator;

/// The five creatures, in the order of the models under `_enemies`.
enum class EnemyType
{
    Spider = 0,
    Sheep = 1,
    Bee = 2,
    Mushroom = 3,
    Creature = 4,
};
inline constexpr int kEnemyTypeCount = 5;

/// The three hardness variants, in the order of the variants under each model's first child.
enum class EnemyHardness
{
    Easy = 0,
    Medium = 1,
    Hard = 2,
};
inline constexpr int kEnemyHardnessCount = 3;

/// Where a creature's state machine stands.
enum class EnemyState
{
    Idle = 0,
    Patrol = 1,
    Run = 2,
    Chase = 3,
    InRange = 4,
    Attack = 5,
    Escaped = 6,
    Dead = 7,
};

/// What a type and hardness make of a creature.
struct EnemyStats
{
    float maxHealth;
    float attackDamage;
    float attackRate;
    int32_t dnaCount;
};

/// The fixed table the hardness setter reads, by type then hardness. Damage and rate of the fleeing types are
/// set but never used.
inline constexpr std::array<std::array<EnemyStats, kEnemyHardnessCount>, kEnemyTypeCount> kEnemyStatTable{{
    {{{9, 10, 1.0f, 5}, {50, 15, 0.75f, 20}, {200, 20, 0.5f, 200}}},    // Spider
    {{{2, 10, 1.0f, 3}, {30, 15, 0.75f, 12}, {150, 20, 0.5f, 250}}},    // Sheep
    {{{30, 10, 1.0f, 15}, {90, 40, 0.75f, 50}, {250, 100, 0.5f, 500}}}, // Bee
    {{{50, 10, 1.0f, 12}, {150, 15, 0.75f, 2}, {200, 20, 0.5f, 3}}},    // Mushroom
    {{{10, 2, 1.0f, 6}, {60, 20, 0.75f, 20}, {300, 50, 0.5f, 700}}},    // Creature
}};

/// The stats of `type` at `hardness`; a value outside its enumeration reads as the first.
EnemyStats StatsOf(EnemyType type, EnemyHardness hardness);

/// A creature's tuning and run-time fields, and the setters that turn a type and a hardness into a visible model
/// and a set of stats. The creature's object holds all five models (children of `_enemies`, in EnemyType order),
/// each with a first child holding its three hardness variants (in EnemyHardness order); the setters switch the
/// right ones on. The model's animator sits on the model, the Bee's on each of its variants.
class EnemySettings : public platform::Component
{
public:
    // Designer fields.
    /// The bar's fill; its parent is what scales in and out, its grandparent the whole bar.
    platform::Handle<platform::Image> _healthBar;
    /// Parent of the five models.
    platform::ObjectRef _enemies;
    /// The 3D DNA pickup dropped per health step.
    platform::ObjectRef _dnaTemplate3d;
    /// Shown while the health bar is shown.
    platform::ObjectRef _indicator;
    /// Shown when the creature first starts to chase.
    platform::ObjectRef _dangerIcon;
    /// Units: distance at which a chasing creature is in range.
    float _attackRange = 1;
    /// Seconds a fleeing escaper runs before it escapes.
    float _escapeTime = 5;
    /// Extra pickups dropped when an escaper is killed.
    int32_t _bonusDna = 12;
    game::EnemyType _enemyType = game::EnemyType::Spider;
    game::EnemyHardness _enemyHardness = game::EnemyHardness::Easy;
    /// Whether the creature patrols at all.
    bool _canWalk = false;
    /// Units per second.
    float _moveSpeed = 5;
    /// Units per second, fleeing and chasing.
    float _runSpeed = 5;
    /// Units: the creature notices the player inside it.
    float _avoidanceRadius = 5;
    /// Units: distance of each new patrol or flee target.
    float _patrolRadius = 10;
    /// Seconds of the longest patrol leg.
    float _patrolTimeTreshold = 5;
    /// Turning factor per second (the fraction turned in a frame is this times the frame time).
    float _rotationSpeed = 10;

    /// The type setter: capabilities, the model switched on (the others left as they are) and its animator.
    void SetEnemyType(game::EnemyType t);
    game::EnemyType EnemyType() const { return _enemyType; }
    /// The hardness setter, after the type: the variant switched on (the others off), the Bee's animator, and the
    /// four stats of the table.
    void SetEnemyHardness(game::EnemyHardness h);
    game::EnemyHardness EnemyHardness() const { return _enemyHardness; }
    /// The state setter, through which every change goes (even to the state it has): `_attacking`, a new idle time
    /// in [1, 15] s, and the state's animation.
    void SetEnemyState(game::EnemyState s);
    game::EnemyState EnemyState() const { return _enemyState; }
    /// The placing twin of the type setter: capabilities, and only the chosen model on; no animator, no stats.
    void SetEnemyTypeEditor(game::EnemyType t);
    game::EnemyType EnemyTypeEditor() const { return _enemyType; }
    /// The placing twin of the hardness setter: only the chosen variant on; no animator, no stats.
    void SetEnemyTypeHardnessEditor(game::EnemyHardness h);
    game::EnemyHardness EnemyTypeHardnessEditor() const { return _enemyHardness; }
    /// Scene bindings of the placing setters, by number.
    void EnemyTypeEditorOp(int t) { SetEnemyTypeEditor(static_cast<game::EnemyType>(t)); }
    void EnemyTypeHardnessEditorOp(int h) { SetEnemyTypeHardnessEditor(static_cast<game::EnemyHardness>(h)); }

    int32_t DnaCount() const { return _dnaCount; }
    bool CanAttack() const { return _canAttack; }
    bool CanEscape() const { return _canEscape; }
    float AttackDamage() const { return _attackDamage; }
    float AttackRate() const { return _attackRate; }
    float MaxHealth() const { return _maxHealth; }
    float CurrentHealth() const { return _currentHealth; }
    float IdleTimeTreshold() const { return _idleTimeTreshold; }
    bool Attacking() const { return _attacking; }
    platform::Vec3 TargetPosition() const { return _targetPosition; }
    float AttackTimer() const { return _attackTimer; }
    /// The active model (a child of `_enemies`), or null.
    platform::GameObject* CurrentEnemy() const { return _currentEnemy.Get(); }
    EnemyAnimator* GetEnemyAnimator() const;
    /// The animation event's end of an attack: `_attacking` off, then Idle.
    void EndAttack();

protected:
    /// The variants' parent of the current model (its first child), or null.
    platform::GameObject* VariantsOf(const platform::GameObject* model) const;

    int32_t _dnaCount = 1;
    bool _canAttack = false;
    float _attackDamage = 10;
    float _attackRate = 1;
    bool _canEscape = false;
    float _maxHealth = 100;
    float _idleTimeTreshold = 5;
    game::EnemyState _enemyState = game::EnemyState::Idle;
    platform::Vec3 _targetPosition{0};
    float _currentHealth = 0;
    float _idleTimer = 0;
    float _patrolTimer = 0;
    float _attackTimer = 0;
    float _runTimer = 0;
    float _escapeTimer = 0;
    float _dnaToDrop = 0;
    float _nextDnaDropHealth = 0;
    bool _attacking = false;
    platform::Handle<EnemyAnimator> _enemyAnimator;
    platform::Handle<platform::CharacterController> _characterController;
    platform::ObjectRef _currentEnemy;
};

} // namespace game
