#include "runner/runner_random.h"

#include "platform/core/random.h"
#include "platform/core/world.h"

namespace game::runner_random
{

int Int(int lo, int hi)
{
    platform::World* w = platform::World::CurrentOrNull();
    return w ? w->GetRandom().RangeInclusive(lo, hi) : lo;
}

float Float(float lo, float hi)
{
    if (hi < lo)
    {
        const float t = lo;
        lo = hi;
        hi = t;
    }
    platform::World* w = platform::World::CurrentOrNull();
    return w ? w->GetRandom().Range(lo, hi) : lo;
}

platform::Vec3 InsideUnitSphere()
{
    for (int tries = 0; tries < 64; ++tries)
    {
        const platform::Vec3 p(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        const float d = glm::dot(p, p);
        // The centre has no direction: a spin about it would be no rotation at all (and NaN in a quaternion).
        if (d <= 1.0f && d > 1e-6f)
        {
            return p;
        }
    }
    return platform::Vec3(0, 1, 0);
}

} // namespace game::runner_random
