#pragma once

#include <cstdint>

namespace game
{

/// What a boss leaves behind: the equipment its reward item unlocks for good.
enum class BossRewards : int32_t
{
    Jetpack = 0,
    Laser = 1,
};
inline constexpr int kBossRewardCount = 2;

} // namespace game
