#include "runner/runner_random.h"

#include <random>

namespace game::runner_random
{

namespace
{

std::mt19937& Stream()
{
    static std::mt19937 stream(0x5EED2026u);
    return stream;
}

} // namespace

int Int(int lo, int hi)
{
    if (hi <= lo)
    {
        return lo;
    }
    return std::uniform_int_distribution<int>(lo, hi)(Stream());
}

float Float(float lo, float hi)
{
    if (hi < lo)
    {
        const float t = lo;
        lo = hi;
        hi = t;
    }
    if (!(hi > lo))
    {
        return lo;
    }
    return std::uniform_real_distribution<float>(lo, hi)(Stream());
}

platform::Vec3 InsideUnitSphere()
{
    for (;;)
    {
        const platform::Vec3 p(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        const float d = glm::dot(p, p);
        // The centre has no direction: a spin about it would be no rotation at all (and NaN in a quaternion).
        if (d <= 1.0f && d > 1e-6f)
        {
            return p;
        }
    }
}

void Seed(uint32_t seed) { Stream().seed(seed); }

} // namespace game::runner_random
