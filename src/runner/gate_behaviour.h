#pragma once

#include "framework/damageable.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "runner/interactable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Image;
class Label;
} // namespace platform

namespace game
{

/// The shooting stat a gate feeds.
enum class GateTypes : int32_t
{
    FireRate = 0,
    Damage = 1,
    Range = 2,
};

/// A gate across the runner's track carrying a number for one shooting stat. Each bullet changes the number (by
/// the bullet's damage, or by a fixed step on a limited gate); running through it adds the number, scaled and
/// capped, to that stat for the rest of the scene and drops it and its whole row into the floor. A locked gate
/// shows a lock bar instead and must be shot open first; running through it gives nothing.
class GateBehaviour : public platform::Component, public IInteractable, public IDamageable
{
public:
    /// Where a closed gate sinks to and how long it takes.
    static constexpr float kClosedHeight = -5;
    static constexpr float kCloseTime = 0.35f;
    /// The hit punch: added to each scale axis, seconds per leg.
    static constexpr float kPunch = 0.075f;
    static constexpr float kPunchTime = 0.075f;
    /// The largest font size of a limited gate's number, which shares the gate with its step label.
    static constexpr float kLimitedValueMaxSize = 0.75f;
    /// The strongest a lock can be: the largest 32-bit integer held as a float.
    static constexpr float kLockCeiling = 2.1474836e9f;
    /// The red that tints a limit label whose step is not positive.
    static constexpr float kNegativeLimitGreen = 78.0f / 255.0f;

    // Designer fields.
    platform::ObjectRef GateHolder;
    platform::ObjectRef Gate;
    /// The gate's body; its renderer's material shows the sign of the number.
    platform::ObjectRef GateObject;
    /// The extra body of a limited gate.
    platform::ObjectRef LimitedObject;
    /// The other gates of the row; they drop with this one.
    std::vector<platform::Handle<GateBehaviour>> NeighbourGates;
    bool isLimitedGate = false;
    /// A limited gate's change per hit (may be negative).
    float LimitValue = 1;
    platform::ObjectRef LimitHolder;
    platform::Handle<platform::Label> LimitText;
    bool isLockedGate = false;
    /// The lock's strength before the stored multiplier; the remaining strength once set up.
    float _lockedGateValue = 0;
    platform::ObjectRef LockedGateCanvas;
    platform::Handle<platform::Image> LockedGateSlider;
    platform::Material LockedGateMaterial;
    platform::Material LockedLimitedGateMaterial;
    GateTypes _gateType = GateTypes::FireRate;
    float _gateValue = 0;
    platform::ObjectRef GateCanvas;
    platform::Handle<platform::Image> GateBG;
    platform::Handle<platform::Label> GateTitleText;
    platform::Handle<platform::Label> GateValueText;
    /// Entry 0 for a negative number, entry 1 for zero or more.
    std::vector<platform::Material> GateMaterials;
    std::vector<platform::Material> LimitedMaterials;
    std::vector<platform::Color> GateColors;

    /// The first time: hides the holder, shows the gate and either its lock or its number.
    void OnEnabled() override;

    /// The runner runs through: an unlocked gate adds its number to its stat; then this gate and every neighbour,
    /// in list order, close.
    void Interact() override;
    /// Sinks the gate into the floor and switches its collider off; it does not come back.
    void CloseGate();
    /// A runner bullet's hit: starts a hit movement if the gate has one, then weakens the lock or changes the
    /// number, and punches the gate.
    void Hit();
    /// From IDamageable: gates take bullets through Hit(), so this does nothing.
    void Hit(float damage) override;

    /// The number; setting it shows it and refreshes the look.
    float GateValue() const { return _gateValue; }
    void SetGateValue(float v);
    /// The lock's remaining strength; setting it fills the lock bar and unlocks at 0.
    float LockedGateValue() const { return _lockedGateValue; }
    float LockedGateMaxValue() const { return _lockedGateMaxValue; }
    bool IsLocked() const { return isLockedGate; }
    bool IsClosed() const { return _closed; }

    /// "FireRate", "Damage" or "Range": the stat the gate feeds.
    std::string_view StatID() const;
    /// "FIRE RATE", "DAMAGE" or "RANGE".
    std::string_view Title() const;
    /// The number as the gate shows it: a limited gate's in shortest general form, else truncated toward zero.
    static std::string ValueText(float v, bool limited);
    /// A limited gate's step label: general form with "+" in front when above 0.
    static std::string LimitLabel(float limit);
    /// 0 for a negative number, else 1.
    static int SignIndex(float v) { return v < 0 ? 0 : 1; }

private:
    void SetLockedGateValue(float v);
    void RefreshLook();
    void Unlock();
    void ShowLimit();
    void SetTitle();
    void SetBodyMaterial(const platform::ObjectRef& body, const platform::Material& material);

    float _lockedGateMaxValue = 0;
    bool _closed = false;
    bool _firstEnableDone = false;
};

} // namespace game
