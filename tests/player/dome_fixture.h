#pragma once

#include "app/setup.h"
#include "economy/weapon_so.h"
#include "framework/ex_game_manager.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "player/player_joystick_controller.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace dometest
{

/// Build indices of the shipped scenes these tests walk between.
inline constexpr int kLandingDome = 1;
inline constexpr int kCraterFields = 2;

/// The shipped build list on a 540 × 960 window, with the app's own components and services; a finger walks the
/// character about by the joystick, as a player would.
class ShippedScenes : public ::testing::Test
{
protected:
    ShippedScenes()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        world.SetSceneSource(files);
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
    }
    ~ShippedScenes() override { game::WeaponLibrary::Instance().Clear(); }

    /// Opens a scene and runs its first frames, until its play has begun (a dome's first opening view, from outside
    /// its shell to the room, lasts two seconds).
    void Open(int buildIndex)
    {
        ASSERT_TRUE(world.LoadSceneNow(buildIndex));
        EXPECT_TRUE(files->Errors().empty()) << files->Errors().front();
        StepSeconds(2.2);
    }

    void StepSeconds(double seconds) { world.StepFrames(std::max(1, static_cast<int>(seconds * 60.0 + 0.5))); }

    game::PlayerJoystickController* Player() const { return world.FindObjectOfType<game::PlayerJoystickController>(); }
    platform::Vec3 PlayerAt() const { return Player()->Xform().Position(); }

    /// The object at `path` ("/Root/Child") whether active or not, or null.
    platform::GameObject* Node(std::string_view path) const
    {
        const std::string_view rest = path.substr(1);
        const size_t slash = rest.find('/');
        for (platform::GameObject* root : world.Roots())
        {
            if (root->Name() == rest.substr(0, slash) && !root->IsDestroying())
            {
                return slash == std::string_view::npos ? root : root->FindChild(rest.substr(slash + 1));
            }
        }
        return nullptr;
    }

    /// Puts a finger down on the joystick zone and steers the character (dome or outdoors, the camera looks along
    /// +z) until it stands within `near` of `target` on the ground, or `seconds` pass, or the scene changes. The
    /// finger stays down unless `release`.
    bool WalkTo(platform::Vec3 target, bool release = true, float near = 0.3f, double seconds = 12)
    {
        platform::Input& input = world.GetInput();
        const platform::Vec2 centre(270, 420);
        input.FeedPointerDown(centre);
        world.StepFrames(1);
        const size_t loads = world.LoadHistory().size();
        bool arrived = false;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame)
        {
            if (world.LoadHistory().size() != loads || !Player())
            {
                break;
            }
            platform::Vec3 to = target - PlayerAt();
            to.y = 0;
            const float distance = glm::length(to);
            if (distance < near)
            {
                arrived = true;
                break;
            }
            // A long pull far away, a short one close by, so that the character slows down as it arrives.
            const float pull = std::clamp(distance * 120.0f, 60.0f, 240.0f);
            const platform::Vec3 way = to / distance * pull;
            input.FeedPointerMove(centre + platform::Vec2(way.x, way.z));
            world.StepFrames(1);
        }
        if (release)
        {
            input.FeedPointerUp();
            world.StepFrames(1);
        }
        return arrived;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
};

} // namespace dometest
