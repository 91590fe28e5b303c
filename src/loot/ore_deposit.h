#pragma once

#include "framework/targets.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <cstdint>
#include <string_view>

namespace platform
{
class CapsuleCollider;
class Collider;
class Image;
} // namespace platform

namespace game
{

/// What one ore type is worth.
struct OreTypeValues
{
    /// Deposit health, counted in laser damage.
    float maxHealth;
    /// Pieces a deposit drops in all.
    int32_t pieces;
    /// Gems each piece credits.
    float gemsPerPiece;
};

/// The per-type table: Ore1 3 health, 5 pieces of 1 gem; Ore2 15, 10 of 5; Ore3 30, 15 of 10. A type outside the
/// enumeration reads Ore1's row.
const OreTypeValues& ValuesOf(OreType type);

/// An ore deposit in the open world, mined with the laser. Every fixed step of health lost pops out one ore piece
/// that flies into the player as gems; at zero it bursts, lets go of what it held in place and raises
/// OnOreDepositDepleted. Its bar shows while it is being mined, and its capsule is 0.75 in radius while nobody looks
/// at it and 0.3 while its bar is up. The model of its type shrinks with its health. Without the laser, walking up
/// to it shows the laser-required notice (OrePlayerCollider).
class OreDeposit : public platform::Component, public IDamageable, public ISelectable, public IOreSource
{
public:
    static constexpr float kRestingRadius = 0.75f;
    static constexpr float kMinedRadius = 0.3f;
    /// Seconds the bar stays up after the last hit or the lock.
    static constexpr float kBarStay = 3.0f;
    static constexpr float kBarScaleSeconds = 0.5f;
    static constexpr float kNoticeScaleSeconds = 0.5f;
    /// The notice keeps this share of the screen's smaller side clear of every screen edge.
    static constexpr float kNoticeScreenMargin = 0.03f;
    /// The model's scale at no health, as a share of its full size.
    static constexpr float kSpentModelScale = 0.4f;
    static constexpr std::string_view kHideHealthBar = "HideHealthBar";

    // Designer fields.
    OreType _oreType = OreType::Ore1;
    /// Parent of the three deposit models, one child per type in OreType order.
    platform::ObjectRef _oreParent;
    /// The flying ore piece (an Ore) created per step.
    platform::ObjectRef _oreTemplate;
    /// The bar's fill; its parent is scaled in and out and switched on at each hit.
    platform::Handle<platform::Image> _healthBar;
    /// What the deposit holds in place; switched off when it is mined out.
    platform::ObjectRef _oreWall;
    /// The laser-required notice, scaled in and out.
    platform::ObjectRef _laserRequired;

    // IOreSource
    OreType oreType() const override { return _oreType; }
    /// The type setter: shows that type's model and takes its health and piece count from the table.
    void SetOreType(OreType type);

    float oreCurrentHealth() const { return _oreCurrentHealth; }
    /// Stores the health, fills the bar to health / maximum and sizes the model by it.
    void SetOreCurrentHealth(float value);
    float OreMaxHealth() const { return _oreMaxHealth; }
    /// Pieces still to drop.
    int32_t OreCount() const { return _oreCount; }
    float NextOreDropHealth() const { return _nextOreDropHealth; }
    bool HealthBarActive() const { return _healthBarActive; }
    bool LaserRequiredActive() const { return _laserRequiredActive; }
    /// True once mined out: hits do nothing and the weapon no longer finds it.
    bool Depleted() const;

    // IDamageable
    /// Takes `damage` from the health (kept in 0..maximum), shows the bar for 3 s more, drops the pieces that are
    /// due and at zero mines the deposit out. A mined-out deposit ignores it, and so does a damage that is not a
    /// number.
    void Hit(float damage) override;
    bool IsAlive() const override { return !Depleted(); }
    // ISelectable
    /// Shows the bar, and hides it 3 s later.
    void Selected() override;
    /// Hides the bar and drops any pending hide.
    void Deselected() override;

    /// Scales the bar in (capsule 0.3) when it is hidden.
    void ShowHealthBar();
    /// Scales the bar out (capsule 0.75) when it is shown.
    void HideHealthBar();
    /// Switches the bar on and (re)schedules its hiding 3 s from now.
    void ShowHealthBarTemporarily();
    /// Scales the laser-required notice in when it is hidden.
    void ShowLaserRequire();
    /// Scales the notice out when it is shown.
    void HideLaserRequire();
    /// Drops every piece that the health has fallen to; at zero, all that are left.
    void CheckOreToDrop();
    /// One piece out, with the deposit's punch (or its burst at zero health).
    void DropOre();
    /// The punch of a drop, or at zero health the burst.
    void AnimateOreInteraction();
    /// Mined out: no more hits or lock, the held object let go, OnOreDepositDepleted, the burst.
    void HandleOreDepletion();
    /// Swells to 1.2 × and shrinks to nothing over 0.2 s, then the deposit is destroyed. Runs once.
    void PlayDepletionAnimationAndDestroy();

    /// Reads its capsule and type, fills its health and sets the first drop step.
    void OnCreated() override;
    /// Hides the bar and the notice.
    void OnFirstFrame() override;
    /// Keeps a shown notice whole on screen.
    void OnFrame() override;
    /// Moves the notice within its canvas plane, from where the template puts it, as far as it takes for its full
    /// size to lie inside the screen less the margin as the camera sees it now; it goes back when it fits there.
    void KeepNoticeOnScreen();

private:
    void SetRadius(float radius);
    platform::GameObject* BarFrame() const;

    float _oreMaxHealth = 5;
    int32_t _oreCount = 5;
    float _oreCurrentHealth = 0;
    float _oreToDrop = 0;
    float _nextOreDropHealth = 0;
    platform::Handle<platform::CapsuleCollider> _collider;
    bool _healthBarActive = true;
    bool _laserRequiredActive = true;
    // Where the template puts the notice in its canvas, read when it first shows.
    platform::Vec2 _noticeHome{0};
    bool _noticeHomeRead = false;
    bool _depleted = false;
    bool _bursting = false;
};

/// The approach trigger around a deposit: without the laser, walking in shows the deposit's laser-required notice
/// (and marks "FirstOreInteract" the first time) and walking out hides it. With the laser it does nothing.
class OrePlayerCollider : public platform::Component
{
public:
    /// Finds the deposit on its object or above.
    void OnCreated() override;
    void OnTriggerEntered(platform::Collider& other) override;
    void OnTriggerLeft(platform::Collider& other) override;

    OreDeposit* Deposit() const { return _oreDeposit.Get(); }

private:
    platform::Handle<OreDeposit> _oreDeposit;
};

} // namespace game
