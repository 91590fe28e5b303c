#include "framework/chance.h"

#include "platform/core/world.h"

#include <cstdint>

namespace game
{

namespace
{

/// The stream itself, one per world: added to the world on the first draw and gone with it.
class ChanceStream final : public platform::Service
{
public:
    static ChanceStream* Of()
    {
        platform::World* world = platform::World::CurrentOrNull();
        if (!world)
        {
            return nullptr;
        }
        if (ChanceStream* s = world->GetService<ChanceStream>())
        {
            return s;
        }
        return &world->AddService(std::make_unique<ChanceStream>());
    }

    // splitmix64: small, fast and good enough for game chances.
    uint64_t Next()
    {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t _state = 0x2545F4914F6CDD1Dull;
};

/// 24 random bits as a fraction of [0, 1], both ends reachable.
float Unit()
{
    ChanceStream* s = ChanceStream::Of();
    const uint64_t bits = s ? s->Next() >> 40 : 0;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

} // namespace

float RandomRange(float lo, float hi)
{
    if (!(hi > lo))
    {
        return lo;
    }
    const float v = lo + (hi - lo) * Unit();
    // Rounding may step a hair past the top.
    return v > hi ? hi : v;
}

int RandomInt(int lo, int hi)
{
    if (hi <= lo)
    {
        return lo;
    }
    ChanceStream* s = ChanceStream::Of();
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    const uint64_t bits = s ? s->Next() : 0;
    return static_cast<int>(lo + static_cast<int64_t>(bits % span));
}

platform::Vec2 RandomInsideUnitCircle()
{
    // Rejection keeps the disc uniform; three draws in four land inside.
    for (int i = 0; i < 64; ++i)
    {
        const platform::Vec2 p(RandomRange(-1, 1), RandomRange(-1, 1));
        if (p.x * p.x + p.y * p.y <= 1)
        {
            return p;
        }
    }
    return platform::Vec2(0);
}

} // namespace game
