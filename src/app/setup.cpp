/*
 * Prepares what a game world needs before a scene is played: the component types that scene files
 * can name, and the engine services that run beside them. Registration takes no world, while the
 * services are added to the one passed in. The UI service is created last and is given a function
 * that projects world points through the current main camera.
 */
#include "app/setup.h"

#include "economy/register.h"
#include "enemies/register.h"
#include "framework/register.h"
#include "loot/register.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/haptics.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "platform/physics/register.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/render/render_scene.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "player/register.h"
#include "runner/register.h"

namespace app
{

// Each module lists its own components; a new module needs its call added here before scenes can
// name its types.
void RegisterAllComponents()
{
    platform::RegisterPhysicsComponents();
    platform::RegisterRenderComponents();
    platform::RegisterUiComponents();
    platform::RegisterAudioComponents();
    platform::RegisterParticleComponents();
    platform::RegisterAnimatorComponents();
    framework::RegisterComponents();
    economy::RegisterComponents();
    player::RegisterComponents();
    runner::RegisterComponents();
    loot::RegisterComponents();
    enemies::RegisterComponents();
}

void AddEngineServices(platform::World& world, bool realDevices)
{
    // Late-frame order matters: cameras follow their targets before the UI projects markers through them.
    platform::CollisionWorld::Of(world);
    platform::RenderScene::Of(world);
    platform::ParticleSystems::Of(world);
    // `realDevices` decides the audio backend on every platform, but the haptics one only outside
    // the browser.
    world.AddService(platform::AudioSystem::Create(world, realDevices));
#if defined(__EMSCRIPTEN__)
    // A browser has no rumble device for SDL to find; the web loop gives haptics the page's vibration instead.
    world.AddService(platform::Haptics::Create(world, false));
#else
    world.AddService(platform::Haptics::Create(world, realDevices));
#endif
    auto& ui = world.AddService(std::make_unique<platform::UiSystem>(world));
    ui.SetWorldToScreen(
        [](const platform::Vec3& p)
        {
            // Looked up at each call instead of captured, so a change of main camera is followed
            // and no old pointer is kept. With no camera the fixed point (0, 0, -1) is returned.
            const platform::Camera* camera = platform::Camera::Main();
            return camera ? camera->WorldToScreen(p) : platform::Vec3(0, 0, -1);
        });
}

} // namespace app
