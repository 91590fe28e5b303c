#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "platform/audio/audio.h"
#include "platform/audio/internal/mixer.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

using namespace platform;

constexpr float kFrame = 1.0f / 60.0f;

/// N looping emitters at about 30 particles each: a frame's simulation and vertex output.
void BM_ParticleFrame(benchmark::State& state)
{
    World world;
    for (int i = 0; i < state.range(0); ++i)
    {
        GameObject& o = world.CreateObject("Fire");
        o.Xform().SetPosition(Vec3(static_cast<float>(i), 0, 0));
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        ps.looping = true;
        ps.rateOverTime = 60;
        ps.startLifetime = 0.5f;
        ps.gravityModifier = -0.1f;
        ps.spread = 40;
    }
    for (int i = 0; i < 120; ++i)
    {
        world.Step(kFrame);
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        world.Step(kFrame);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["particles"] = static_cast<double>(state.range(0) * 30);
}
BENCHMARK(BM_ParticleFrame)->Arg(10)->Arg(100);

/// Every voice busy with a loop, mixing one 60 Hz frame's worth of stereo at 44.1 kHz (735 frames): the audio
/// thread's work per game frame.
void BM_MixFrame(benchmark::State& state)
{
    AudioClip clip;
    SynthClip("ambience_action", clip);
    Mixer mixer;
    mixer.SetFormat(44100, 2);
    for (int i = 0; i < state.range(0); ++i)
    {
        Voice& v = mixer.Voices()[static_cast<size_t>(i)];
        v.clip = &clip;
        v.loop = true;
        v.playing = true;
        v.pitch = 1.0f + 0.01f * static_cast<float>(i);
        v.gain = 0.1f;
    }
    std::vector<float> out(735 * 2);
    for (auto _ : state)
    {
        mixer.Mix(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixFrame)->Arg(8)->Arg(AudioSystem::kMaxVoices);

/// The busy case of the effects: two effects started every frame through the pool and given back after 2 s,
/// so about 240 copies are out at once. After warm-up nothing is created or destroyed.
void BM_PooledEffectsFrame(benchmark::State& state)
{
    World world;
    RegisterParticleComponents();
    GameObject& tpl = world.CreateObject("BulletHitParticle", &world.AssetRoot());
    ParticleSystem& ps = tpl.AddComponent<ParticleSystem>();
    ps.bursts = {{0, 12}};
    ps.startLifetime = 0.3f;
    ps.maxParticles = 16;

    GameObject& managers = world.CreateObject("Managers");
    managers.SetActive(false);
    auto& pool = managers.AddComponent<game::ObjectPool>();
    pool.objectsToPool = {game::PooledObject{tpl.Ref(), 10}};
    auto& effects = managers.AddComponent<game::ParticleManager>();
    effects.BulletHitParticle = tpl.Ref();
    managers.SetActive(true);

    auto frame = [&](int i)
    {
        const Vec3 at(static_cast<float>(i % 20), 1, 0);
        effects.InsParticle(effects.BulletHitParticle, at, game::ParticleManager::kEffectTime);
        effects.InsParticle(effects.BulletHitParticle, at + Vec3(0, 0, 1), game::ParticleManager::kEffectTime);
        world.Step(kFrame);
    };
    // Warm-up: three lifetimes' worth, so the pool has grown to the number of copies in use.
    int i = 0;
    for (; i < 400; ++i)
    {
        frame(i);
    }
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        frame(i++);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["idle"] = static_cast<double>(pool.PoolParent()->Children().size());
}
BENCHMARK(BM_PooledEffectsFrame);

} // namespace

BENCHMARK_MAIN();
