/*
 * Switches all the jetpack's thrusters together. Creation collects handles to the particle
 * systems, and both public switches go through one private method that walks this list, so a
 * system added to the model later is not affected.
 */
#include "player/jetpack_controller.h"

#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/particles.h"

namespace game
{

void JetpackController::OnCreated()
{
    std::vector<platform::ParticleSystem*> found;
    Object().GetComponentsInChildren(found, true);
    // Emptied first so that a repeated call would not list the same thruster twice.
    _thrusterParticleSystems.clear();
    for (platform::ParticleSystem* system : found)
    {
        _thrusterParticleSystems.push_back(system->Self<platform::ParticleSystem>());
    }
}

// Puts out whatever the scene has set up as lit or playing, so the jetpack starts dark.
void JetpackController::OnFirstFrame() { StopThrust(); }

void JetpackController::Thrust() { Switch(true); }

void JetpackController::StopThrust() { Switch(false); }

void JetpackController::Switch(bool on)
{
    for (const auto& handle : _thrusterParticleSystems)
    {
        platform::ParticleSystem* system = handle.Get();
        // A handle can outlive its particle system; a missing one is skipped and the rest are
        // still switched.
        if (!system)
        {
            continue;
        }
        if (platform::Light* light = system->Object().GetComponentInChildren<platform::Light>(true))
        {
            light->SetEnabled(on);
        }
        if (on)
        {
            system->Play();
        }
        else
        {
            system->Stop();
        }
    }
}

} // namespace game
