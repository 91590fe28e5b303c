/*
 * Checks the life of particle systems: when they emit, how particles move, age and change colour,
 * and when a system counts as playing or alive. Most tests set up a system on an inactive object,
 * switch the object on to start it, and advance the fixture's world before reading counts or
 * vertices. Starting emits nothing by itself; the particles appear in the next step. The last test
 * builds a system from scene text instead, which needs the component types registered first.
 */
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/render/particles.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace
{

class ParticlesTest : public WorldFixture
{
protected:
    /// A system that is not yet active, so the test can set it up before it plays.
    ParticleSystem& Make(int burst, float lifetime, int capacity = 100)
    {
        GameObject& o = MakeObject("Effect");
        // Comes before AddComponent, because a system on an active object may start before the
        // capacity, lifetime and bursts below are set.
        o.SetActive(false);
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        ps.maxParticles = capacity;
        ps.startLifetime = lifetime;
        // Without variation the lifetimes are exact, which the tests that wait for a particle's
        // death rely on.
        ps.variation = 0;
        if (burst > 0)
        {
            // One burst at the very start of the cycle. A count of 0 leaves the list at its
            // default, for tests that emit by rate.
            ps.bursts = {{0, burst}};
        }
        return ps;
    }
};

TEST_F(ParticlesTest, BurstEmitsItsCountOnceAndParticlesDieAtTheirLifetime)
{
    ParticleSystem& ps = Make(12, 0.5f);
    ps.duration = 0.25f;
    ps.Object().SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    // Activation starts the system, but the burst waits for the first step.
    EXPECT_EQ(ps.ParticleCount(), 0);
    StepFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 12);
    EXPECT_EQ(ps.Vertices().size(), 12u);

    // The cycle ends at 0.25 s without a loop: no second burst, and the first dies at 0.5 s.
    StepSeconds(0.4f);
    // Playing and alive are separate states: emission ended at 0.25 s, yet at about 0.42 s the 12
    // particles still live. The next step brings the time to about 0.57 s, past their lifetime.
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 12);
    StepSeconds(0.15f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.Vertices().empty());
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, CapacityBoundsEveryWayOfEmitting)
{
    // The burst of 50 alone exceeds the capacity of 20, and the 10 s lifetime means no place is
    // freed during the test. The rate and Emit then meet a full system and must add nothing.
    ParticleSystem& ps = Make(50, 10, 20);
    ps.rateOverTime = 100;
    ps.looping = true;
    ps.Object().SetActive(true);
    StepSeconds(1.0f);
    EXPECT_EQ(ps.ParticleCount(), 20);
    ps.Emit(5);
    EXPECT_EQ(ps.ParticleCount(), 20);
}

TEST_F(ParticlesTest, ContinuousEmissionFollowsTheRateAndLoopingRepeatsBursts)
{
    // With a 100 s lifetime and room for 1000, nothing dies or is dropped, so the counts are
    // totals emitted.
    ParticleSystem& rate = Make(0, 100, 1000);
    rate.rateOverTime = 30;
    rate.duration = 5;
    ParticleSystem& loop = Make(4, 100, 1000);
    loop.duration = 0.4f;
    loop.looping = true;
    rate.Object().SetActive(true);
    loop.Object().SetActive(true);
    StepSeconds(1.0f);
    // 30 per second for one second; the slack of one covers a fraction still pending at the last
    // frame.
    EXPECT_NEAR(rate.ParticleCount(), 30, 1);
    // Cycles start at 0, 0.4 and 0.8 s, each with its burst; the fourth comes at 1.2 s.
    EXPECT_EQ(loop.ParticleCount(), 12);
    StepSeconds(0.3f);
    EXPECT_EQ(loop.ParticleCount(), 16);
}

TEST_F(ParticlesTest, TimeScaleZeroFreezesEmissionAndAgeing)
{
    ParticleSystem& ps = Make(5, 0.2f);
    ps.rateOverTime = 60;
    ps.startSpeed = 3;
    ps.Object().SetActive(true);
    StepFrames(1);
    const int count = ps.ParticleCount();
    const Vec3 first = ps.Vertices()[0].position;
    // A second of stepping is five times the 0.2 s lifetime and would bring 60 new particles at
    // this rate, so emission, ageing or motion that ignored the scale would show.
    world.Clock().timeScale = 0;
    StepSeconds(1.0f);
    EXPECT_EQ(ps.ParticleCount(), count);
    EXPECT_EQ(ps.Vertices()[0].position, first);
}

TEST_F(ParticlesTest, MotionGravityAndColourFollowTheSettings)
{
    ParticleSystem& ps = Make(1, 1.0f);
    ps.startSpeed = 0;
    ps.gravityModifier = 1;
    ps.startColor = Color(1, 0, 0, 1);
    ps.endColor = Color(0, 0, 1, 0);
    ps.startSize = 0.2f;
    ps.endSize = 0.6f;
    ps.Object().Xform().SetPosition(Vec3(2, 5, 0));
    ps.Object().SetActive(true);
    // Emits the particle, which is then about halfway through its 1 s life after the next call.
    // Red and blue have met at 0.5 and the size is (0.2 + 0.6) / 2 = 0.4. The tolerances leave
    // room for one frame of age, which shifts the colour by 1/60 = 0.017.
    StepFrames(1);
    StepSeconds(0.5f);
    const ParticleVertex& v = ps.Vertices()[0];
    // Half a second of free fall from rest: about g t^2 / 2 = 1.2 units down, straight down.
    EXPECT_NEAR(v.position.y, 5 - 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_FLOAT_EQ(v.position.x, 2);
    EXPECT_NEAR(v.color.x, 0.5f, 0.03f);
    EXPECT_NEAR(v.color.z, 0.5f, 0.03f);
    EXPECT_NEAR(v.size, 0.4f, 0.02f);
}

TEST_F(ParticlesTest, ParticlesFlyWithinTheConeAroundTheTurnedDirection)
{
    ParticleSystem& ps = Make(200, 1.0f, 200);
    ps.startSpeed = 1;
    ps.spread = 30;
    ps.direction = Vec3(0, 1, 0);
    // Turned 90 degrees about Z: local up now points along world -X.
    ps.Object().Xform().SetEulerAngles(Vec3(0, 0, 90));
    ps.Object().SetActive(true);
    // Gives the particles time to leave the object. It stands at the origin, so a position is also
    // a flight direction, and normalize must not get a zero vector.
    StepFrames(2);
    for (const ParticleVertex& v : ps.Vertices())
    {
        const Vec3 d = glm::normalize(v.position);
        // The dot product of two unit vectors is the cosine of their angle, so at most 30 degrees
        // from -X means at least 0.866.
        EXPECT_GE(glm::dot(d, Vec3(-1, 0, 0)), std::cos(glm::radians(30.0f)) - 1e-3f);
    }
}

TEST_F(ParticlesTest, SameSeedSameParticlesAndAutomaticSeedsDiffer)
{
    // Builds a World of its own on each call, so the result depends on the arguments alone and not
    // on earlier runs.
    auto run = [](int seed, int copies, uint64_t worldSeed = Random::kDefaultSeed)
    {
        World w;
        w.GetRandom().Reseed(worldSeed);
        std::vector<Vec3> out;
        for (int i = 0; i < copies; ++i)
        {
            ParticleSystem& ps = w.CreateObject("E").AddComponent<ParticleSystem>();
            ps.seed = seed;
            ps.spread = 90;
            ps.bursts = {{0, 3}};
            ps.Play(false);
            // Each system is read after its own three steps, so copies are compared at the same
            // age and only their seeds can set them apart.
            w.StepFrames(3);
            for (const ParticleVertex& v : ps.Vertices())
            {
                out.push_back(v.position);
            }
        }
        return out;
    };
    EXPECT_EQ(run(7, 1), run(7, 1));
    EXPECT_NE(run(7, 1), run(8, 1));
    // Seed 0 asks for an automatic seed. Two systems of 3 particles give 6 positions, and the two
    // halves must differ although the systems are set up alike.
    const std::vector<Vec3> automatic = run(0, 2);
    ASSERT_EQ(automatic.size(), 6u);
    EXPECT_NE(std::vector<Vec3>(automatic.begin(), automatic.begin() + 3),
              std::vector<Vec3>(automatic.begin() + 3, automatic.end()));
    EXPECT_EQ(run(0, 2), automatic);
    EXPECT_NE(run(0, 2, 99), automatic) << "automatic seeds come from the world's random source";
    EXPECT_EQ(run(7, 1, 99), run(7, 1)) << "a system's own seed does not";
}

TEST_F(ParticlesTest, DeactivationHidesAndReactivationPlaysAfresh)
{
    ParticleSystem& ps = Make(6, 5.0f);
    ps.Object().SetActive(true);
    StepFrames(1);
    ParticleSystems& all = ParticleSystems::Of(world);
    EXPECT_EQ(all.LiveCount(), 1u);

    ps.Object().SetActive(false);
    // No step lies in between: switching the object off has to clear the particles and the live
    // count at once.
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_EQ(all.LiveCount(), 0u);
    ps.Object().SetActive(true);
    StepFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 6);

    // Stop lets the living finish; a cleared stop removes them; Play on a playing system changes nothing.
    ps.Play();
    // A restarted cycle would emit the burst again and show 12 particles here.
    StepFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 6);
    ps.Stop();
    EXPECT_EQ(ps.ParticleCount(), 6);
    ps.Stop(true, true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticlesTest, PlayReachesChildSystemsAndTheRendererSeesEveryLiveOne)
{
    ParticleSystem& parent = Make(2, 5.0f);
    // Off in both systems, so activating the parent starts neither and the later Play is the sole
    // cause of emission.
    parent.playOnEnable = false;
    GameObject& child = MakeObject("Smoke", Vec3(0), &parent.Object());
    ParticleSystem& smoke = child.AddComponent<ParticleSystem>();
    smoke.playOnEnable = false;
    smoke.bursts = {{0, 3}};
    parent.Object().SetActive(true);
    StepFrames(1);
    EXPECT_EQ(parent.ParticleCount() + smoke.ParticleCount(), 0);

    // Called on the parent alone: its own 2 particles and the child's 3 make the 5 that ForEach
    // counts.
    parent.Play();
    StepFrames(1);
    size_t systems = 0, particles = 0;
    ParticleSystems::Of(world).ForEach(
        [&](const ParticleSystem& s)
        {
            ++systems;
            particles += s.Vertices().size();
        });
    EXPECT_EQ(systems, 2u);
    EXPECT_EQ(particles, 5u);
}

TEST(ParticleFields, ReadFromASceneFileWithBursts)
{
    // Has to run before the text is read, as the loader finds the component by its type name.
    RegisterParticleComponents();
    World world;
    SceneFiles files(GAME_ASSETS_DIR);
    const bool ok = files.BuildText(world, R"({"objects": [{"name": "Sparks", "components": [
        {"type": "ParticleSystem", "maxParticles": 8, "startColor": "#FF8000", "bursts": [{"time": 0, "count": 30}],
         "spread": 180, "variation": 0}]}]})",
                                    "sparks.json");
    ASSERT_TRUE(ok);
    auto* ps = world.Find("Sparks")->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    world.StepFrames(1);
    // The burst of 30 in the text is cut to maxParticles.
    EXPECT_EQ(ps->ParticleCount(), 8);
    // The green of #FF8000 is hex 80, which is 128 of 255 or about 0.502.
    EXPECT_NEAR(ps->Vertices()[0].color.y, 128.0f / 255.0f, 0.05f);

    // The next build fails on purpose, so its expected error is kept quiet.
    world.GetTrace().SetQuiet(true);
    EXPECT_FALSE(files.BuildText(world, R"({"objects": [{"name": "Bad", "components": [
        {"type": "ParticleSystem", "bursts": [{"time": "soon"}]}]}]})",
                                 "bad.json"));
    ASSERT_FALSE(files.Errors().empty());
    // The message must name the list entry as well as the field, so that the bad value can be
    // found in a scene with many bursts.
    EXPECT_NE(files.Errors()[0].find("bursts[0].time"), std::string::npos) << files.Errors()[0];
}

} // namespace
