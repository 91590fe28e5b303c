/*
 * Emits, ages and moves particles on the CPU and turns them into the vertex array the renderer
 * reads. Enabling a system puts it on its world's service list; the service's late-frame pass then
 * calls Simulate on each listed system, which moves the living, emits new ones and rewrites the
 * vertices. OnCreated has to run first, because the storage it reserves is also the limit on
 * emission. The random choices come from one stream per system, so the order in which draws are
 * made is part of the result.
 */
#include "platform/render/particles.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform
{

namespace
{
constexpr float kGravity = 9.81f;
constexpr int kMaxCapacity = 10000;
// Simulate uses up a frame one piece of cycle at a time, so a looping cycle of zero length would
// never finish the frame.
constexpr float kMinCycle = 0.01f;

// Needed before std::clamp, which passes a NaN straight through because comparisons with it are
// false.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

// Runtime state keeps its header defaults. A copied slot would make Add believe the copy is
// already listed, and a zero generator state makes the copy seed itself at its own first emission.
// A new settable field has to be added to this list by hand.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), maxParticles(other.maxParticles), duration(other.duration), looping(other.looping),
      playOnEnable(other.playOnEnable), startLifetime(other.startLifetime), startSpeed(other.startSpeed),
      startSize(other.startSize), endSize(other.endSize), variation(other.variation), direction(other.direction),
      spread(other.spread), radius(other.radius), startColor(other.startColor), endColor(other.endColor),
      gravityModifier(other.gravityModifier), rateOverTime(other.rateOverTime), bursts(other.bursts),
      worldSpace(other.worldSpace), additive(other.additive), seed(other.seed)
{
}

void ParticleSystem::OnCreated()
{
    // Clamped while still signed: a negative count cast to size_t would become enormous.
    const auto capacity = static_cast<size_t>(std::clamp(maxParticles, 1, kMaxCapacity));
    _particles.reserve(capacity);
    _vertices.reserve(capacity);
    _service = &ParticleSystems::Of(GetWorld());
}

void ParticleSystem::OnEnabled()
{
    _service->Add(*this);
    if (playOnEnable)
    {
        // Children are left out because each system consults its own playOnEnable when it is
        // enabled.
        Play(false);
    }
}

void ParticleSystem::OnDisabled()
{
    // A hidden effect shows nothing when it comes back: it starts afresh.
    _playing = false;
    Clear();
    _service->Remove(*this);
}

// The cycle is reset only if this system was idle, but the walk over children happens either way,
// so an idle child of a playing system still starts. Each child system's call recurses in turn,
// carrying the walk down through objects that have a system.
void ParticleSystem::Play(bool withChildren)
{
    if (IsActiveAndEnabled() && !_playing)
    {
        _playing = true;
        _time = 0;
        _emitCarry = 0;
    }
    if (withChildren)
    {
        for (GameObject* child : Object().Children())
        {
            for (const auto& c : child->Components())
            {
                if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && !ps->IsDestroying())
                {
                    ps->Play(true);
                }
            }
        }
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear)
{
    // The cycle time is left as it is; the next Play resets it.
    _playing = false;
    if (clear)
    {
        Clear();
    }
    if (withChildren)
    {
        for (GameObject* child : Object().Children())
        {
            for (const auto& c : child->Components())
            {
                if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && !ps->IsDestroying())
                {
                    ps->Stop(true, clear);
                }
            }
        }
    }
}

// vector::clear keeps the capacity, and this class depends on that: the reserved capacity is the
// particle limit. Releasing the storage here would leave the system unable to emit.
void ParticleSystem::Clear()
{
    _particles.clear();
    _vertices.clear();
}

// Works whether or not the system is playing. With room for 5 more, Emit(10) adds 5; a zero or
// negative count adds none. The new particles appear in Vertices only after the next Simulate.
void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count && _particles.size() < _particles.capacity(); ++i)
    {
        EmitOne();
    }
}

float ParticleSystem::Random01()
{
    // Zero also means "not seeded yet". An xorshift step never turns a non-zero state into zero,
    // so seeding happens once.
    if (_rng == 0)
    {
        // Seeded at the first emission rather than at creation, so a seed set by code after AddComponent counts.
        const uint32_t s =
            seed != 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(GetWorld().GetRandom().NextSeed() >> 32);
        // xorshift has one bad state: zero.
        _rng = s != 0 ? s : 0x9E3779B9u;
    }
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits over 2^24 fit a float exactly, so the result lies in [0, 1) and cannot round
    // up to 1.
    return static_cast<float>(_rng >> 8) / 16777216.0f;
}

// Returns a factor in 1 ± variation: at 0.25 a draw of 0 gives 0.75 and a draw of 0.5 gives 1. It
// draws even when variation is 0, so changing variation does not shift later draws.
float ParticleSystem::Vary()
{
    const float v = std::clamp(Finite(variation, 0), 0.0f, 1.0f);
    return 1 + v * (2 * Random01() - 1);
}

void ParticleSystem::EmitOne()
{
    // Capacity is fixed at creation; a system never created (never active) has none and emits nothing.
    if (_particles.size() >= _particles.capacity())
    {
        return;
    }
    // A direction uniformly spread over the cap of the cone, built around +Z and turned onto `direction`.
    const float half = glm::radians(std::clamp(Finite(spread, 0), 0.0f, 180.0f));
    // Equal steps in the cosine cover equal areas of the sphere, whereas a uniform angle would
    // crowd the axis. A spread of 25 gives cosines from about 0.906 to 1; 180 gives -1 to 1, the
    // whole sphere.
    const float cosTheta = 1 - Random01() * (1 - std::cos(half));
    // Rounding could push the difference slightly below zero, and the root would then be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = 2 * std::numbers::pi_v<float> * Random01();
    const Vec3 cone(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    // A zero vector gives no axis to turn onto, so it falls back to up; a NaN length fails the
    // comparison and does the same.
    const Vec3 axis = glm::length(direction) > 1e-6f ? direction : kUp;
    const Vec3 local = LookRotation(axis) * cone;

    Particle p;
    p.age = 0;
    // A variation of 1 can produce a factor of 0. The floor keeps WriteVertices from dividing by a
    // zero lifetime.
    p.lifetime = std::max(0.01f, Finite(startLifetime, 1) * Vary());
    const float speed = Finite(startSpeed, 0) * Vary();
    // Only the random factor is stored. WriteVertices multiplies it by startSize and endSize, so
    // edits to those reach particles already alive.
    p.size = Vary();
    Vec3 offset(0);
    if (radius > 0)
    {
        // Rejection sampling: a handful of tries at most on average, and bounded.
        for (int tries = 0; tries < 8; ++tries)
        {
            // The unit ball fills about 52% of this cube, so all eight tries miss roughly 0.3% of
            // the time; the offset then stays zero and the particle starts at the centre.
            const Vec3 r(2 * Random01() - 1, 2 * Random01() - 1, 2 * Random01() - 1);
            if (glm::dot(r, r) <= 1)
            {
                offset = r * radius;
                break;
            }
        }
    }
    // World-space particles take the object's transform once, here; local ones get it each time
    // vertices are written. Stored values are not converted if the flag changes while particles
    // live.
    if (worldSpace)
    {
        p.position = Xform().Position() + offset;
        p.velocity = Xform().Rotation() * local * speed;
    }
    else
    {
        p.position = offset;
        p.velocity = local * speed;
    }
    _particles.push_back(p);
}

// The range includes `from` and excludes `to`, so adjoining pieces never fire a burst twice: one
// at 0.5 is skipped by 0.4 to 0.5 and fired by 0.5 to 0.6.
void ParticleSystem::FireBursts(float from, float to)
{
    for (const ParticleBurst& b : bursts)
    {
        if (b.time >= from && b.time < to)
        {
            Emit(b.count);
        }
    }
}

// With dt at 0 nothing ages or emits, yet the vertices are rewritten, so local particles still
// follow a moved object. Emission comes after movement, so a newborn is first drawn at its
// birthplace with age 0.
void ParticleSystem::Simulate(float dt)
{
    if (dt > 0)
    {
        Vec3 gravity(0, -kGravity * Finite(gravityModifier, 0), 0);
        if (!worldSpace)
        {
            // WriteVertices rotates local particles by the object's rotation; the inverse here
            // cancels that, so they still fall down in world terms.
            gravity = glm::inverse(Xform().Rotation()) * gravity;
        }
        // The index advances only past survivors: on a death the last particle moves into this
        // place and has to be aged in the same pass.
        for (size_t i = 0; i < _particles.size();)
        {
            Particle& p = _particles[i];
            p.age += dt;
            if (p.age >= p.lifetime)
            {
                // Order does not matter for billboards that are sorted by the renderer anyway.
                p = _particles.back();
                _particles.pop_back();
                continue;
            }
            // Velocity changes before position. From rest with a modifier of 1 and dt 0.1,
            // velocity becomes -0.981 and the particle drops 0.0981.
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
            ++i;
        }

        // Emission walks the cycle in pieces so that a frame crossing the end of a looping cycle fires the
        // next cycle's bursts too.
        const float cycle = std::max(kMinCycle, Finite(duration, 1));
        float remaining = dt;
        // With a looping cycle of 1, a time of 0.9 and dt 0.3, the first piece covers 0.9 to 1 and
        // the second 0 to 0.2. Without looping the first piece ends play and the other 0.2 is
        // dropped.
        while (_playing && remaining > 0)
        {
            const float span = std::min(remaining, cycle - _time);
            FireBursts(_time, _time + span);
            // Fractions carry over between frames: at 10 per second and 0.016 s frames each adds
            // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
            _emitCarry += std::max(0.0f, Finite(rateOverTime, 0)) * span;
            while (_emitCarry >= 1)
            {
                EmitOne();
                _emitCarry -= 1;
            }
            _time += span;
            remaining -= span;
            // The tolerance ends a cycle whose summed time falls a rounding error short, instead
            // of leaving a sliver for another pass.
            if (_time >= cycle - 1e-6f)
            {
                _time = 0;
                _playing = looping;
            }
        }
        // A full system drops what it could not emit rather than saving it up.
        _emitCarry = std::min(_emitCarry, 1.0f);
    }
    WriteVertices();
}

void ParticleSystem::WriteVertices()
{
    _vertices.resize(_particles.size());
    const Vec3 origin = Xform().Position();
    const Quat rotation = Xform().Rotation();
    for (size_t i = 0; i < _particles.size(); ++i)
    {
        const Particle& p = _particles[i];
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        ParticleVertex& v = _vertices[i];
        v.position = worldSpace ? p.position : origin + rotation * p.position;
        // With sizes 0.2 to 0.6, a factor of 1.1 and half the life gone, the side is 1.1 * 0.4 =
        // 0.44.
        v.size = std::max(0.0f, p.size * (startSize + (endSize - startSize) * t));
        v.color = startColor + (endColor - startColor) * t;
    }
}

// ParticleSystems

ParticleSystems& ParticleSystems::Of(World& world)
{
    if (ParticleSystems* s = world.GetService<ParticleSystems>())
    {
        return *s;
    }
    return world.AddService(std::make_unique<ParticleSystems>());
}

// A slot of -1 means "not listed", so adding a listed system again changes nothing.
void ParticleSystems::Add(ParticleSystem& s)
{
    if (s._slot < 0)
    {
        s._slot = static_cast<int32_t>(_live.size());
        _live.push_back(&s);
    }
}

void ParticleSystems::Remove(ParticleSystem& s)
{
    if (s._slot < 0)
    {
        return;
    }
    // Keep the order systems went live in; later ones move down a place.
    const auto slot = static_cast<size_t>(s._slot);
    _live.erase(_live.begin() + static_cast<std::ptrdiff_t>(slot));
    // Each slot must equal its list index, since Remove erases by slot without searching. Taking B
    // from A, B, C, D moves C to 1 and D to 2.
    for (size_t i = slot; i < _live.size(); ++i)
    {
        _live[i]->_slot = static_cast<int32_t>(i);
    }
    s._slot = -1;
}

void ParticleSystems::OnLateFrame(float dt)
{
    for (size_t i = 0; i < _live.size(); ++i)
    {
        _live[i]->Simulate(dt);
    }
}

void RegisterParticleComponents()
{
    RegisterStruct<ParticleBurst>().Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
    // Play and Stop are overloaded, so the casts pick the forms without arguments; those include
    // children, and that Stop lets live particles finish.
    Registry::Instance()
        .Register<ParticleSystem>("ParticleSystem")
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("variation", &ParticleSystem::variation)
        .Field("direction", &ParticleSystem::direction)
        .Field("spread", &ParticleSystem::spread)
        .Field("radius", &ParticleSystem::radius)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .Field("additive", &ParticleSystem::additive)
        .Field("seed", &ParticleSystem::seed)
        .Op("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
        .Op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
}

} // namespace platform
