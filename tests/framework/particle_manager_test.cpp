/*
 * Plays effects through the particle manager and checks that their copies come from the object
 * pool and go back to it in time. The fixture builds a small scene from JSON text with the shipped
 * ParticleManager and a pool of two copies per effect, then reaches both through their Instance
 * calls. The last test builds no world: it reads the shipped scene files as plain JSON and
 * compares the pools they declare with the same list of effect names.
 */
#include "framework/effects_register.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/render/particles.h"
#include "support/world_fixture.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

using namespace platform;
using game::ObjectPool;
using game::ParticleManager;

namespace
{

// The order matters: the test of the shipped effects pairs these names by index with the manager's
// references. A new effect has to be added at the same place in both lists.
const char* const kEffects[] = {"ObstacleHitParticle",   "BulletHitParticle", "FinMoneyCollectParticle",
                                "BulletMuzzleParticle",  "EnemyHitParticle",  "smokeExplosionParticle",
                                "fireExplosionParticle", "playerHitParticle", "DnaAddParticle"};

/// A scene as the game's would have it: the shipped ParticleManager and a pool holding every effect.
class ParticleManagerTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        // Registration comes before the scene is built, since the scene text names its component
        // types as strings.
        game::RegisterPoolAndEffectComponents();
        world.GetTrace().SetQuiet(true);
        std::string pool;
        for (const char* e : kEffects)
        {
            // Adds one entry per effect, such as {"template": "@BulletHitParticle", "poolSize":
            // 2}, with a comma before all but the first.
            pool += std::string(pool.empty() ? "" : ",") + R"({"template": "@)" + e + R"(", "poolSize": 2})";
        }
        const std::string scene = R"({"objects": [{"template": "ParticleManager"},
            {"name": "Pool", "components": [{"type": "ObjectPool", "objectsToPool": [)" +
                                  pool + "]}]}]}";
        ASSERT_TRUE(files.BuildText(world, scene, "effects.json")) << files.Errors().front();
        manager = ParticleManager::Instance();
        pool_ = ObjectPool::Instance();
        ASSERT_TRUE(manager && pool_);
        // A manager can exist while its references are empty, so one is checked here before the
        // tests rely on them.
        ASSERT_NE(manager->BulletHitParticle.Get(), nullptr);
    }
    // Counts the copies of one effect that are ready to be taken; a full list holds 2.
    size_t Idle(ObjectRef tpl) const { return pool_->IdleCopies(tpl.Get()).size(); }

    SceneFiles files{GAME_ASSETS_DIR};
    ParticleManager* manager = nullptr;
    ObjectPool* pool_ = nullptr;
};

TEST_F(ParticleManagerTest, AnEffectPlayedTwiceWithinItsTimeUsesTwoCopiesAndBothComeBack)
{
    const ObjectRef hit = manager->BulletHitParticle;
    GameObject* first = manager->InsParticle(hit, Vec3(0, 1, 0), ParticleManager::kEffectTime);
    StepSeconds(0.5f);
    GameObject* second = manager->InsParticle(hit, Vec3(4, 1, 0), ParticleManager::kEffectTime);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(Idle(hit), 0u);
    EXPECT_NEAR(glm::distance(second->Xform().Position(), Vec3(4, 1, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(second->Xform().Rotation(), Quat(1, 0, 0, 0));
    StepFrames(1);
    EXPECT_GT(second->GetComponent<ParticleSystem>()->ParticleCount(), 0);

    // The first copy is now a little over 2.05 seconds old and the second about 1.55, so
    // kEffectTime has to lie between the two for only the first to be back. Another half second
    // brings the second past its time as well.
    StepSeconds(1.55f);
    EXPECT_EQ(Idle(hit), 1u);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    StepSeconds(0.5f);
    EXPECT_EQ(Idle(hit), 2u);
    // A third play re-uses the copy that came back first.
    EXPECT_EQ(manager->InsParticle(hit, Vec3(0), 2.0f), first);
}

TEST_F(ParticleManagerTest, RotatedAndParentedFormsPlaceTheCopy)
{
    const Quat q = EulerDegrees(Vec3(0, 45, 0));
    GameObject* smoke = manager->InsParticle(manager->smokeExplosionParticle, Vec3(1, 0, 1), q, 2.0f);
    ASSERT_NE(smoke, nullptr);
    // A quaternion and its negative describe the same rotation, so the dot product may be near 1
    // or -1; the absolute value accepts both.
    EXPECT_GT(std::abs(glm::dot(smoke->Xform().Rotation(), q)), 0.99999f);

    GameObject& muzzle = MakeObject("Muzzle", Vec3(0, 1.5f, 2));
    muzzle.Xform().SetEulerAngles(Vec3(0, 90, 0));
    GameObject* flash = manager->InsParticleParent(manager->BulletMuzzleParticle, &muzzle, 2.0f);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->Parent(), &muzzle);
    EXPECT_TRUE(flash->ActiveInHierarchy());
    EXPECT_EQ(flash->Xform().LocalPosition(), Vec3(0));
    // An identity local rotation means the flash takes over the muzzle's turn of 90 degrees.
    EXPECT_EQ(flash->Xform().LocalRotation(), Quat(1, 0, 0, 0));
    EXPECT_TRUE(flash->GetComponent<ParticleSystem>()->IsPlaying());

    StepSeconds(2.05f);
    // Going back also detaches the copy from the muzzle, so it no longer moves with it or depends
    // on its life.
    EXPECT_EQ(flash->Parent(), pool_->PoolParent());
    EXPECT_FALSE(flash->ActiveSelf());
}

TEST_F(ParticleManagerTest, AnEffectMissingFromThePoolPlaysNothing)
{
    GameObject& loose = world.CreateObject("Loose", &world.AssetRoot());
    loose.AddComponent<ParticleSystem>();
    // The object does have a ParticleSystem; it is refused only because no pool entry lists it.
    // The parented form and an empty reference must give null in the same way.
    EXPECT_EQ(manager->InsParticle(&loose, Vec3(0), 2.0f), nullptr);
    EXPECT_EQ(manager->InsParticleParent(&loose, nullptr, 2.0f), nullptr);
    EXPECT_EQ(manager->InsParticle(ObjectRef(), Vec3(0), 2.0f), nullptr);
}

TEST_F(ParticleManagerTest, EveryShippedEffectShowsParticlesAndIsOverWithinItsTime)
{
    // Same order as kEffects, which supplies the expected name and the trace text for each index.
    const ObjectRef refs[] = {
        manager->ObstacleHitParticle,   manager->BulletHitParticle, manager->FinMoneyCollectParticle,
        manager->BulletMuzzleParticle,  manager->EnemyHitParticle,  manager->smokeExplosionParticle,
        manager->fireExplosionParticle, manager->playerHitParticle, manager->DnaAddParticle};
    std::vector<ParticleSystem*> systems;
    for (size_t i = 0; i < std::size(refs); ++i)
    {
        SCOPED_TRACE(kEffects[i]);
        ASSERT_NE(refs[i].Get(), nullptr);
        EXPECT_EQ(refs[i].Get()->Name(), kEffects[i]);
        GameObject* copy = manager->InsParticle(refs[i], Vec3(0, 1, 0), ParticleManager::kEffectTime);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetComponent<ParticleSystem>(), nullptr);
        systems.push_back(copy->GetComponent<ParticleSystem>());
    }
    // All effects are started before the world moves, so they share one timeline and a single
    // frame is enough to see the first particles of each.
    StepFrames(1);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        SCOPED_TRACE(kEffects[i]);
        EXPECT_GE(systems[i]->ParticleCount(), 5);
    }
    // Just before the copies go back, every effect has finished on its own: nothing is cut off mid-air.
    StepSeconds(1.95f);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        SCOPED_TRACE(kEffects[i]);
        EXPECT_FALSE(systems[i]->IsAlive());
    }
    // Building the scene and playing every effect must leave no loading error behind.
    EXPECT_TRUE(files.Errors().empty());
}

/// What a scene file says about effects: whether it places a ParticleManager, and the templates its pools hold.
struct SceneEffects
{
    bool particleManager = false;
    std::set<std::string> pooled;

    // Adds what it finds to the fields and calls itself for the children, so one instance can
    // gather a whole scene, however deep a manager or pool sits. Absent keys fall back to an empty
    // string or array instead of throwing.
    void Walk(const nlohmann::json& object)
    {
        if (object.value("template", "") == "ParticleManager")
        {
            particleManager = true;
        }
        for (const nlohmann::json& c : object.value("components", nlohmann::json::array()))
        {
            const std::string type = c.value("type", "");
            // The manager may come as a template or as a component written out in the scene; the
            // earlier value is kept, so a later component cannot clear a hit.
            particleManager = particleManager || type == "ParticleManager";
            if (type == "ObjectPool")
            {
                for (const nlohmann::json& entry : c.value("objectsToPool", nlohmann::json::array()))
                {
                    // Being a set, it holds a template once even when several entries or pools
                    // list it, so the later count is 0 or 1.
                    pooled.insert(entry.value("template", ""));
                }
            }
        }
        for (const nlohmann::json& child : object.value("children", nlohmann::json::array()))
        {
            Walk(child);
        }
    }
};

nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    // The false turns exceptions off: a file that is absent or malformed yields a discarded value,
    // which the callers' assertions then catch.
    return nlohmann::json::parse(in, nullptr, false);
}

// An effect missing from the pool plays nothing and says nothing, so a scene that ships the particle manager
// must pool all nine, including the ones no component of the scene plays yet.
TEST(ShippedScenes, EveryEffectOfTheParticleManagerIsPooled)
{
    const nlohmann::json build = ReadJson(std::string(GAME_ASSETS_DIR) + "/scenes/build.json");
    ASSERT_TRUE(build.contains("scenes"));
    int withEffects = 0;
    for (const nlohmann::json& file : build["scenes"])
    {
        const std::string name = file.get<std::string>();
        SCOPED_TRACE(name);
        const nlohmann::json scene = ReadJson(std::string(GAME_ASSETS_DIR) + "/scenes/" + name);
        ASSERT_FALSE(scene.is_discarded());
        SceneEffects effects;
        for (const nlohmann::json& object : scene.value("objects", nlohmann::json::array()))
        {
            effects.Walk(object);
        }
        // A scene without the manager plays none of these effects and need not pool them.
        if (!effects.particleManager)
        {
            continue;
        }
        ++withEffects;
        for (const char* e : kEffects)
        {
            // Scene files write a template reference with a leading @, so the bare effect name
            // would not match.
            EXPECT_EQ(effects.pooled.count(std::string("@") + e), 1u) << e;
        }
    }
    // Without this the test would pass with nothing checked if no listed scene had a particle
    // manager.
    EXPECT_GT(withEffects, 0);
}

} // namespace
