#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <vector>

namespace platform
{
class ParticleSystem;
} // namespace platform

namespace game
{

/// The jetpack's thrusters: every particle system on the jetpack model and below it, each with the first light on
/// it or below it (if any). Off except between Thrust() and StopThrust().
class JetpackController : public platform::Component
{
public:
    /// Lights every thruster's light and starts its particles.
    void Thrust();
    /// Puts every thruster's light out and stops its particles (those in the air finish their lives).
    void StopThrust();
    /// The thrusters found on creation.
    const std::vector<platform::Handle<platform::ParticleSystem>>& Thrusters() const
    {
        return _thrusterParticleSystems;
    }

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void Switch(bool on);

    std::vector<platform::Handle<platform::ParticleSystem>> _thrusterParticleSystems;
};

} // namespace game
