#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform
{

class ParticleSystems;

/// What the renderer draws for one particle: a camera-facing square of side `size` at `position` (world).
struct ParticleVertex
{
    Vec3 position{0};
    float size = 0;
    Color color{1, 1, 1, 1};
};

/// A burst of `count` particles at `time` seconds into each emission cycle.
struct ParticleBurst
{
    using SceneStruct = void;

    float time = 0;
    int count = 10;
};

/// A particle effect: particles emitted from the object (in bursts and/or continuously), flying out in a cone
/// around `direction`, falling with gravity, changing size and colour over their lifetime. Simulated on game
/// time at the end of each frame (a time scale of 0 freezes it) by the ParticleSystems service. Deterministic: a
/// system's random stream is seeded at its first emission from `seed`, or, when `seed` is 0, with a draw from the
/// world's random source. Holds at most `maxParticles` (read when it is created); a full system emits nothing more.
/// Nothing is allocated per frame.
class ParticleSystem : public Component
{
public:
    /// Capacity, read once when the component is created; 1..10000.
    int maxParticles = 100;
    /// Length in seconds of one emission cycle.
    float duration = 1;
    /// Start a new cycle when one ends; otherwise emission stops after `duration`.
    bool looping = false;
    /// Starts playing each time the object becomes active (and the component enabled).
    bool playOnEnable = true;
    /// Seconds a particle lives.
    float startLifetime = 1;
    /// World units per second at emission.
    float startSpeed = 5;
    /// Side of the particle's square at birth, world units.
    float startSize = 0.2f;
    /// Side at the end of its life; the size moves linearly from start to end.
    float endSize = 0.2f;
    /// 0..1: each start value (lifetime, speed, size) is scaled by a random factor in 1 ± variation.
    float variation = 0.25f;
    /// Centre of the emission cone, in the object's local axes.
    Vec3 direction{0, 1, 0};
    /// Half-angle of the emission cone in degrees: 0 a straight line, 180 every direction.
    float spread = 25;
    /// Particles start at random points within this radius of the object (0: at its position).
    float radius = 0;
    Color startColor{1, 1, 1, 1};
    /// Colour at the end of its life; the colour moves linearly from start to end.
    Color endColor{1, 1, 1, 0};
    /// Multiplies world gravity (9.81 units/s² down): 0 floats, 1 falls, negative rises.
    float gravityModifier = 0;
    /// Particles per second emitted while playing.
    float rateOverTime = 0;
    std::vector<ParticleBurst> bursts;
    /// Particles keep the world position they were born at (true) or move with the object (false).
    bool worldSpace = true;
    /// A hint for the renderer: add light (sparks, fire) rather than blend over (smoke).
    bool additive = false;
    /// Random seed, read at the first emission; 0 draws one from the world's random source.
    int seed = 0;

    ParticleSystem() = default;
    /// Copies the designer fields; the copy has no particles and is not playing.
    ParticleSystem(const ParticleSystem& other);

    /// Starts a new emission cycle (no-op when already playing or not active and enabled), and on the systems
    /// in the object's children when `withChildren`.
    void Play(bool withChildren);
    void Play() { Play(true); }
    /// Stops emitting; particles alive finish their lives, unless `clear` removes them at once.
    void Stop(bool withChildren, bool clear);
    void Stop() { Stop(true, false); }
    /// Removes every particle at once.
    void Clear();
    /// Emits `count` particles now (as a burst would), as far as capacity allows.
    void Emit(int count);

    /// True between Play and the end of emission (Stop, or the end of a cycle that does not loop).
    bool IsPlaying() const { return _playing; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    /// The live particles as drawn, contiguous, valid until the next simulation step. Main thread only.
    std::span<const ParticleVertex> Vertices() const { return _vertices; }

    /// Advances the system by `dt` seconds of game time (the service calls it each frame).
    void Simulate(float dt);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class ParticleSystems;
    struct Particle
    {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
    };
    void EmitOne();
    float Random01();
    float Vary();
    void FireBursts(float from, float to);
    void WriteVertices();

    std::vector<Particle> _particles;
    std::vector<ParticleVertex> _vertices;
    ParticleSystems* _service = nullptr;
    int32_t _slot = -1;
    uint32_t _rng = 0;
    float _time = 0;
    float _emitCarry = 0;
    bool _playing = false;
};

/// Every live particle system of a world: steps them at the end of each frame and lets the renderer walk them.
class ParticleSystems final : public Service
{
public:
    /// The world's service, adding it when it has none. Main thread only.
    static ParticleSystems& Of(World& world);

    /// Calls `f(const ParticleSystem&)` for every system on an active object, in the order they went live.
    template <class F> void ForEach(F&& f) const
    {
        for (const ParticleSystem* s : _live)
        {
            f(*s);
        }
    }
    size_t LiveCount() const { return _live.size(); }

    void OnLateFrame(float dt) override;

private:
    friend class ParticleSystem;
    void Add(ParticleSystem& s);
    void Remove(ParticleSystem& s);

    // Raw pointers are safe here: a system leaves the list in OnDisabled, which runs before it is freed.
    std::vector<ParticleSystem*> _live;
};

/// Registers ParticleSystem (and its burst record) with the component registry.
void RegisterParticleComponents();

} // namespace platform
