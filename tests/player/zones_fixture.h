#pragma once

#include "app/setup.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_fixture.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zonestest
{

/// Counts the raises of one bus event for as long as it lives.
class Raises
{
public:
    explicit Raises(game::BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    ~Raises() { _event.Unsubscribe(_ticket); }
    Raises(const Raises&) = delete;
    Raises& operator=(const Raises&) = delete;
    int count = 0;

private:
    game::BusEvent& _event;
    game::ListenerTicket _ticket;
};

/// A scene file text made of the managers every test scene starts with (the game manager, with `managerFields`
/// added to its entry, time, tuning, stats and the ledger), a camera, the real Player template at the origin and
/// `objects` (JSON objects, comma-separated).
inline std::string SceneText(const std::string& objects, bool withPlayer = true, const std::string& managerFields = "")
{
    std::string text = R"({"objects": [{"name": "Managers", "components": [{"type": "EX_GameManager")" +
                       (managerFields.empty() ? "" : ", " + managerFields) + R"(}, {"type": "EX_TimeManager"},
        {"type": "DPManager"}, {"type": "PlayerStatManager"}, {"type": "EX_CurrencyManager"}]},
        {"name": "Main Camera", "position": [0, 10, -7], "rotation": [55, 0, 0], "components": [{"type": "Camera"}]})";
    if (withPlayer)
    {
        text += R"(, {"template": "Player", "position": [0, 0, 0]})";
    }
    if (!objects.empty())
    {
        text += ", " + objects;
    }
    return text + "]}";
}

/// A build list of scene texts run through the real scene reader (templates, layers and components as the game has
/// them), a 540 × 960 window, and the app's engine services.
class ZonesWorld : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    ZonesWorld()
    {
        app::RegisterAllComponents();
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
    }

    /// Scene i of the build list is texts[i].
    void SetScenes(std::vector<std::string> texts)
    {
        flow.scenes.builders.clear();
        for (size_t i = 0; i < texts.size(); ++i)
        {
            flow.scenes.builders.push_back(
                [this, text = texts[i], i](platform::World& w)
                {
                    const bool ok = files->BuildText(w, text, "scene" + std::to_string(i) + ".json");
                    EXPECT_TRUE(ok) << (files->Errors().empty() ? "" : files->Errors().front());
                });
        }
    }

    /// Opens scene `index` and runs its first frame.
    void Open(int index)
    {
        ASSERT_TRUE(world.LoadSceneNow(index));
        StepFrames(1);
    }

    void StepFrames(int n) { world.StepFrames(n); }
    void StepSeconds(float seconds) { flow.StepSeconds(seconds); }

    /// Steps until `done` holds (checked after every frame) and returns the game seconds that took, or -1 after
    /// `limit` seconds.
    template <class F> float SecondsUntil(F done, float limit = 20.0f)
    {
        const double start = world.Clock().time;
        while (world.Clock().time - start < limit)
        {
            if (done())
            {
                return static_cast<float>(world.Clock().time - start);
            }
            StepFrames(1);
        }
        return -1.0f;
    }

    /// An object of the scene by path ("/Root/Child"), active or not.
    platform::GameObject* Find(std::string_view path) const
    {
        path.remove_prefix(1);
        const size_t slash = path.find('/');
        for (platform::GameObject* root : world.Roots())
        {
            if (root->Name() == path.substr(0, slash) && !root->IsDestroying())
            {
                return slash == std::string_view::npos ? root : root->FindChild(path.substr(slash + 1));
            }
        }
        return nullptr;
    }
    platform::GameObject* Player() const { return world.FindWithTag("Player"); }
    platform::KeyValueStore& Store() { return world.Store(); }
    game::EX_GameManager* Manager() const { return world.FindObjectOfType<game::EX_GameManager>(); }
    game::STATE State() const
    {
        const game::EX_GameManager* m = Manager();
        return m ? m->state.Get() : game::STATE::Pause;
    }
    /// Puts the player at `p` and lets two physics steps report what it touches there.
    void PutPlayer(const platform::Vec3& p)
    {
        Player()->Xform().SetPosition(p);
        StepFrames(3);
    }

    flowtest::FlowWorld flow;
    platform::World& world = flow.world;
    platform::SceneFiles* files = nullptr;
};

} // namespace zonestest
