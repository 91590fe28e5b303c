#pragma once

#include "app/setup.h"
#include "economy/weapon_manager.h"
#include "framework/event_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "framework/targets.h"
#include "platform/anim/aim_constraint.h"
#include "platform/audio/audio.h"
#include "platform/audio/haptics.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/collision_world.h"
#include "platform/render/line_renderer.h"
#include "player/bullet_behaviour.h"
#include "player/laser_controller.h"
#include "player/player_weapon_controller.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace weapontest
{

using platform::GameObject;
using platform::Vec3;

/// A creature as the weapon sees it: counts hits, damage and marks.
class SpyTarget : public platform::Component, public game::IDamageable, public game::ISelectable
{
public:
    void Hit(float damage) override
    {
        taken += damage;
        ++hits;
    }
    bool IsAlive() const override { return alive; }
    void Selected() override { ++selected; }
    void Deselected() override { ++deselected; }

    float taken = 0;
    int hits = 0;
    int selected = 0;
    int deselected = 0;
    bool alive = true;
};

/// An ore deposit as the weapon and the laser see it.
class SpyOre : public SpyTarget, public game::IOreSource
{
public:
    game::OreType oreType() const override { return type; }
    game::OreType type = game::OreType::Ore2;
};

/// The managers the weapon calls (pool with the real bullet and effects, particle manager, audio with the real
/// sound catalogue, optionally the weapon list) and the real character with its weapon switched on, standing at the
/// origin. Targets and walls are placed by the tests; the weapon's first frame runs in Open(). A plain object, so
/// that a table of cases can make one per row.
struct WeaponScene
{
    static constexpr float kFrame = 1.0f / 60.0f;

    WeaponScene()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
    }

    /// Builds the scene and runs its first frame. With `weaponList` the weapon takes its values from the game's
    /// weapon file; without, it keeps the fields set on it (set them in `tune`).
    void Open(bool weaponList = false, std::function<void(game::PlayerWeaponController&)> tune = {})
    {
        world.BeginHookBatch();
        GameObject& managers = world.CreateObject("Managers");
        auto& pool = managers.AddComponent<game::ObjectPool>();
        auto& particles = managers.AddComponent<game::ParticleManager>();
        bulletTemplate = files->Template(world, "Bullet");
        GameObject* hit = files->Template(world, "BulletHitParticle");
        GameObject* muzzle = files->Template(world, "BulletMuzzleParticle");
        pool.objectsToPool = {{bulletTemplate->Ref(), 4}, {hit->Ref(), 4}, {muzzle->Ref(), 4}};
        particles.BulletHitParticle = hit->Ref();
        particles.BulletMuzzleParticle = muzzle->Ref();
        world.Instantiate(*files->Template(world, "AudioManager"));
        if (weaponList)
        {
            world.CreateObject("Weapons").AddComponent<game::WeaponManager>();
        }
        player = &world.Instantiate(*files->Template(world, "Player"));
        weapon = player->GetComponent<game::PlayerWeaponController>();
        if (tune)
        {
            tune(*weapon);
        }
        weapon->SetEnabled(true);
        world.EndHookBatch();
        world.StepFrames(1);
    }

    SpyTarget& Enemy(const char* name, const Vec3& at, float radius = 0.4f)
    {
        return Target<SpyTarget>(name, at, "Enemy", radius);
    }
    SpyOre& Ore(const char* name, const Vec3& at, float radius = 0.4f)
    {
        return Target<SpyOre>(name, at, "Ore", radius);
    }
    /// A box on the obstacle layer, two units tall, standing on the ground.
    GameObject& Wall(const Vec3& at, const Vec3& size)
    {
        GameObject& o = world.CreateObject("Wall");
        o.SetLayer(platform::Layers::Index("Obstacle"));
        o.Xform().SetPosition(at + Vec3(0, 1, 0));
        o.AddComponent<platform::BoxCollider>().size = Vec3(size.x, 2, size.z);
        Sync();
        return o;
    }
    void Move(GameObject& o, const Vec3& to)
    {
        o.Xform().SetPosition(to);
        Sync();
    }
    void Sync() { platform::CollisionWorld::Of(world).SyncTransforms(); }

    void StepFrames(int n) { world.StepFrames(n); }
    void StepSeconds(float s) { world.StepFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// Game times at which the sound `name` was played, in order.
    std::vector<double> Plays(std::string_view name)
    {
        std::vector<double> out;
        for (const platform::SoundRecord& r : platform::AudioSystem::Of(world).Records())
        {
            if (r.op == platform::SoundRecord::Op::Play && r.name == name)
            {
                out.push_back(r.time);
            }
        }
        return out;
    }
    int Stops(std::string_view name)
    {
        int n = 0;
        for (const platform::SoundRecord& r : platform::AudioSystem::Of(world).Records())
        {
            n += r.op == platform::SoundRecord::Op::Stop && r.name == name ? 1 : 0;
        }
        return n;
    }
    int SelectionHaptics()
    {
        int n = 0;
        for (const platform::HapticRecord& r : platform::Haptics::Of(world).Records())
        {
            n += r.kind == platform::HapticRecord::Kind::Preset && r.preset == platform::HapticPreset::Selection;
        }
        return n;
    }
    /// Bullets out of the pool right now.
    int BulletsFlying() const
    {
        std::vector<game::BulletBehaviour*> all;
        world.FindObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    game::LaserController* Laser() const { return player->GetComponentInChildren<game::LaserController>(true); }
    std::vector<platform::AimConstraint*> Constraints() const
    {
        std::vector<platform::AimConstraint*> out;
        player->GetComponentsInChildren(out, true);
        return out;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
    GameObject* player = nullptr;
    game::PlayerWeaponController* weapon = nullptr;
    GameObject* bulletTemplate = nullptr;

    template <class T> T& Target(const char* name, const Vec3& at, const char* layer, float radius)
    {
        GameObject& o = world.CreateObject(name);
        o.SetLayer(platform::Layers::Index(layer));
        o.Xform().SetPosition(at);
        auto& c = o.AddComponent<platform::CapsuleCollider>();
        c.radius = radius;
        c.height = 1.8f;
        c.center = Vec3(0, 0.9f, 0);
        T& t = o.AddComponent<T>();
        Sync();
        return t;
    }
};

} // namespace weapontest
