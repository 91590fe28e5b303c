#include "framework/chance.h"

#include "platform/core/random.h"
#include "platform/core/world.h"

#include <cstdint>

namespace game
{

namespace
{

platform::Random* Source()
{
    platform::World* world = platform::World::CurrentOrNull();
    return world ? &world->GetRandom() : nullptr;
}

} // namespace

float RandomRange(float lo, float hi)
{
    platform::Random* r = Source();
    if (!(hi > lo) || !r)
    {
        return lo;
    }
    // 24 bits over [0, 1] with both ends reachable, as the idle time's range asks.
    const auto bits = static_cast<float>(r->NextBits() >> 40);
    const float v = lo + (hi - lo) * (bits / static_cast<float>((1u << 24) - 1));
    // Rounding may step a hair past the top.
    return v > hi ? hi : v;
}

int RandomInt(int lo, int hi)
{
    platform::Random* r = Source();
    return r ? r->RangeInclusive(lo, hi) : lo;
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
