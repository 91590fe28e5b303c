/*
 * Sets up a world in which a pickup can be spawned, fly to the player and be credited, without
 * opening a whole scene. The constructor adds the services first, then a camera, a canvas, the
 * managers and the player, and ties them together through the ledger's icon handles and the game
 * manager's player reference. A test calls AddPool if it wants pooling, spawns pickups from
 * templates, steps frames and reads balances from the store.
 */
#pragma once

#include "app/setup.h"
#include "economy/collect_currency.h"
#include "economy/currency_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/object_pool.h"
#include "framework/spawn.h"
#include "loot/pickups.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace loottest
{

using platform::Vec3;

/// The managers an outdoor scene carries, with the ledger's five counter icons on a screen canvas and its floating
/// amount, a character at the origin, and optionally an object pool: what a pickup meets when it flies in.
class LootWorld : public ::testing::Test
{
protected:
    LootWorld()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        // The world owns the scene files; this raw pointer, like the others below, is good for as
        // long as the world lives.
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});

        platform::GameObject& camera = world.CreateObject("Main Camera");
        camera.AddComponent<platform::Camera>();
        // From 10 up and 7 back, a pitch of 55 degrees meets the ground near the origin, as 10 /
        // tan 55° is about 7.0, so the player is in view.
        camera.Xform().SetPosition({0, 10, -7});
        camera.Xform().SetEulerAngles({55, 0, 0});

        hud = &world.CreateObject("HUD");
        hud->AddComponent<platform::Canvas>();

        platform::GameObject& managers = world.CreateObject("Managers");
        gm = &managers.AddComponent<game::EX_GameManager>();
        managers.AddComponent<game::EX_TimeManager>();
        ledger = &managers.AddComponent<game::EX_CurrencyManager>();
        ledger->IsInGame = true;
        ledger->collectoCurrency = files->Template(world, "CollectCurrency")->Ref();
        const char* names[] = {"Money", "Dna", "Gem", "Fuel", "Key"};
        // Names and handles are paired by index, so the two arrays must keep the same order.
        platform::Handle<platform::Image>* icons[] = {&ledger->MoneyIcon, &ledger->DnaIcon, &ledger->GemIcon,
                                                      &ledger->FuelIcon, &ledger->KeyIcon};
        for (int i = 0; i < 5; ++i)
        {
            platform::GameObject& holder = world.CreateObject(names[i], hud);
            platform::GameObject& panel = world.CreateObject("Panel", &holder);
            platform::GameObject& icon = world.CreateObject("Icon", &panel);
            auto& rect = icon.AddComponent<platform::UiRect>();
            rect.anchorMin = rect.anchorMax = platform::Vec2(0, 1);
            // The icons form a column 110 apart below the top left corner: y is -80 for Money,
            // -190 for Dna and -520 for Key.
            rect.anchoredPosition = platform::Vec2(80, -80 - 110.0f * static_cast<float>(i));
            *icons[i] = icon.AddComponent<platform::Image>().Self<platform::Image>();
        }

        player = &world.CreateObject("Player");
        gm->player = player->Ref();
    }

    /// An object pool listing `templates` (ten copies each), made before the scene's first frame.
    void AddPool(std::initializer_list<const char*> templates)
    {
        // The component is added and its list filled within one hook batch, so the list is
        // complete when the batch ends.
        world.BeginHookBatch();
        auto& pool = world.CreateObject("Pool").AddComponent<game::ObjectPool>();
        for (const char* t : templates)
        {
            game::PooledObject entry;
            entry.templateObject = files->Template(world, t)->Ref();
            entry.poolSize = 10;
            pool.objectsToPool.push_back(entry);
        }
        world.EndHookBatch();
    }

    platform::GameObject* SpawnPickup(const char* tpl, const Vec3& at)
    {
        // The quaternion takes w first, so this is the identity: the pickup spawns unrotated.
        return game::Spawn(files->Template(world, tpl), at, platform::Quat(1, 0, 0, 0));
    }

    // Adding 0.5 rounds to the nearest frame at 60 a second: 0.3 s gives 18 frames, while 0.005 s
    // gives none.
    void StepSeconds(float seconds) { world.StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    float Stored(const char* key) { return world.Store().GetFloat(key, 0); }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    platform::GameObject* hud = nullptr;
    game::EX_GameManager* gm = nullptr;
    game::EX_CurrencyManager* ledger = nullptr;
    platform::GameObject* player = nullptr;
};

} // namespace loottest
