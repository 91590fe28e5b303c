#include "app/setup.h"

#include "economy/register.h"
#include "framework/register.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/collision_register.h"
#include "platform/collision_world.h"
#include "platform/haptics.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/render_scene.h"
#include "platform/ui_register.h"
#include "platform/ui_system.h"
#include "platform/world.h"
#include "player/register.h"

namespace app
{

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
}

void AddEngineServices(platform::World& world, bool realDevices)
{
    // Late-frame order matters: cameras follow their targets before the UI projects markers through them.
    platform::CollisionWorld::Of(world);
    platform::RenderScene::Of(world);
    platform::ParticleSystems::Of(world);
    world.AddService(platform::AudioSystem::Create(world, realDevices));
    world.AddService(platform::Haptics::Create(world, realDevices));
    auto& ui = world.AddService(std::make_unique<platform::UiSystem>(world));
    ui.SetWorldToScreen(
        [](const platform::Vec3& p)
        {
            const platform::Camera* camera = platform::Camera::Main();
            return camera ? camera->WorldToScreen(p) : platform::Vec3(0, 0, -1);
        });
}

} // namespace app
