#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <vector>

namespace platform
{
class GameObject;
class LineRenderer;
class ParticleSystem;
} // namespace platform

namespace game
{

/// The mining laser's beam and its effects: while on, the beam runs from the muzzle towards the deposit's
/// vertical axis and a little downwards, to where a ray on the "Ore" layer meets it (or its full length), with
/// sparks at the muzzle and at the end and the deposit's own debris. It only draws: the weapon deals the damage.
/// The beam renderer being enabled is what "on" means.
class LaserController : public platform::Component
{
public:
    /// The beam falls this much per unit it runs across, so it meets the deposit below the muzzle's height.
    static constexpr float kBeamDrop = -0.5f;

    // Designer fields.
    /// The beam, two points.
    platform::Handle<platform::LineRenderer> _beam;
    /// Where the beam starts.
    platform::ObjectRef _muzzlePoint;
    /// The beam's longest reach, units.
    float _maxLength = 10;
    platform::Handle<platform::ParticleSystem> _muzzleParticle;
    platform::Handle<platform::ParticleSystem> _hitParticle;
    /// One debris effect per ore type, in OreType order.
    std::vector<platform::Handle<platform::ParticleSystem>> _oreParticles;

    /// Turns the beam on at `ore`: picks the debris of its type and plays the debris, muzzle and hit effects.
    void Active(platform::GameObject& ore);
    /// Turns the beam off, folds both points back into the muzzle and stops the three effects.
    void Deactive();

    /// True while the beam is drawn.
    bool IsOn() const;
    /// The deposit being mined, or null.
    platform::GameObject* Ore() const { return _ore.Get(); }
    /// The debris effect chosen for the deposit being mined, or null.
    platform::ParticleSystem* OreParticle() const;

    /// The beam starts off.
    void OnCreated() override;
    /// Hears OnOreDepositDepleted while enabled: a mined-out deposit turns the beam off.
    void OnEnabled() override;
    void OnDisabled() override;
    /// Points the beam while it is on.
    void OnFrame() override;

private:
    platform::Vec3 MuzzlePosition() const;
    platform::Vec3 MuzzleForward() const;

    platform::Handle<platform::ParticleSystem> _oreParticle;
    platform::ObjectRef _ore;
    uint32_t _oreMask = 0;
};

} // namespace game
