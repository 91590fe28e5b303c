#pragma once

namespace game
{

/// Registers the object pool, the audio manager and the particle managers (and the engine's audio source and
/// particle system they build on) with the component registry. Called from framework::RegisterComponents.
void RegisterPoolAndEffectComponents();

} // namespace game
