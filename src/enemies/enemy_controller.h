#pragma once

#include "enemies/enemy_settings.h"
#include "framework/targets.h"
#include "platform/core/tween.h"
#include "platform/render/mesh_renderer.h"

#include <string_view>
#include <vector>

namespace game
{

/// A placed creature alive: a per-frame state machine over EnemyState (idle, patrol, flee, chase, in range,
/// attack, escaped, dead) that senses the player, moves round obstacles through its character controller, flashes
/// red when hit, shows a health bar, drops DNA pickups step by step as its health falls, and dies with a grey
/// fade and a sink into the ground; the escaping type flees for a while and jumps underground instead. Farther
/// than 40 units from the player it does nothing at all. The weapon hurts it through IDamageable and marks it
/// through ISelectable; its attack animation's strike hurts the player.
class EnemyController : public EnemySettings, public IDamageable, public ISelectable
{
public:
    /// Farther from the player than this the creature does nothing in a frame.
    static constexpr float kSleepDistance = 40;
    static constexpr float kObstacleRay = 1;
    static constexpr float kArrival = 0.5f;
    static constexpr float kFleeLeg = 5;
    /// Fleeing or chasing gives up this many notice radii away.
    static constexpr float kGiveUp = 1.5f;
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kHitEffectTime = 2;
    static constexpr float kBarStay = 3;
    static constexpr float kGraveDelay = 3;
    static constexpr float kBarScaleSeconds = 0.5f;
    static constexpr float kGreySeconds = 0.5f;
    static constexpr float kSinkSeconds = 1;
    static constexpr float kGraveHeight = -1;
    static constexpr float kGraveEscapeHeight = -3;
    static constexpr float kEscapeDepth = -1.25f;
    static constexpr float kEscapePower = 3;
    static constexpr float kEscapeSeconds = 0.5f;
    static constexpr float kDieEscapeDelay = 1;
    static constexpr float kDropPunch = 0.2f;
    static constexpr float kDropPunchSeconds = 0.1f;

    /// Takes `damage` (kept to [0, max health]; not a number does nothing): the red flash, the hit effect, the bar,
    /// the DNA of every health step passed, then death or the reaction (chase or flee). A creature already dead or
    /// escaped takes nothing more.
    void Hit(float damage) override;
    /// False once dead or escaped: bullets still on their way turn away.
    bool IsAlive() const override;
    /// The weapon locked on: the bar for 3 s and the "Target" layer (not when dead).
    void Selected() override;
    /// The weapon let go: the bar hides and the layer is "Enemy" again.
    void Deselected() override;

    /// The strike: the player takes `_attackDamage`.
    void Attack();
    /// The end of an attack: `_attacking` off, then Idle.
    void AttackEnd();
    void AttackStart() {}

    void SetHealthBar();
    void ShowHealthBar();
    void HideHealthBar();
    void CheckDnaToDrop();
    void DropDna();
    void Die();
    void DieEscape();
    void Grave();
    void GraveEscape();
    void SetRandomTargetPosition();
    void MoveDestination();
    void RunAwayFromPlayer();
    void ChasePlayer();
    void CheckForPlayer();
    /// True when a ray from the creature along `direction` (any length, not zero) meets a collider within
    /// `distance` on the default ray layers.
    bool CheckForObstacle(const platform::Vec3& direction, float distance) const;
    /// The chase heading: `currentDirection` when its 2-unit ray is clear, else the first clear one turning one way
    /// in 10° steps, else the one whose obstacle is farthest (the earliest of equals).
    platform::Vec3 FindBestEscapeDirection(const platform::Vec3& currentDirection) const;

    bool HealthBarActive() const { return _healthBarActive; }
    bool Chase() const { return _chase; }

    /// The model, the animator and the stats; room for the flash's colours.
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    /// Idle, full health, the DNA steps, a random facing, the bar hidden.
    void OnFirstFrame() override;
    /// The state machine.
    void OnFrame() override;

    /// Stops where it is (OnOxygenEmpty, OnPlayerDead), unless dead.
    void Freeze();

private:
    struct SavedColor
    {
        platform::Handle<platform::MeshRenderer> mesh;
        int slot = 0;
        platform::Color color{1};
    };

    platform::GameObject* Player() const;
    void Escape();
    void DangerStep();
    void TurnToward(const platform::Vec3& direction, float dt);
    void Move(float speed, float dt);
    void Flash();
    void RestoreColors();
    void FadeToGrey();
    void CollectRenderers();
    void SpawnDna();
    void InvokeSelf(std::string_view name, float delay, void (EnemyController::*step)());
    void SinkTo(float height);
    /// Asleep (farther than 40 units from the player) the model's animator pauses; awake it plays on.
    void Sleep(bool asleep);
    /// A line for the trace: the creature's name and what happened to it.
    void Note(std::string_view what) const;

    bool _healthBarActive = true;
    bool _chase = false;
    uint32_t _playerMask = 0;
    bool _asleep = false;
    /// The pending colour restore of the red flash.
    platform::Tween _flashRestore;
    std::vector<SavedColor> _saved;
    std::vector<platform::MeshRenderer*> _renderers;
};

} // namespace game
