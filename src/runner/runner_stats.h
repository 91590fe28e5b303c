#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class KeyValueStore;
}

namespace game::runner_stats
{

// What the runner stage reads from the stats, the tuning and the store, each kept to a value the stage can play
// with: a stored override or progress value that is not a number, infinite, negative where no negative makes
// sense, or absurdly large reads as the nearest sound value instead of stalling the gun or breaking the road.

/// Damage of one runner bullet (PlayerStatManager::BulletDamage); 0 when it is not a finite, non-negative number.
float BulletDamage();
/// Runner shots per second (PlayerStatManager::BulletRate); 0 when it is not a finite, non-negative number.
float BulletRate();
/// How far a runner bullet flies (PlayerStatManager::BulletRange); 0 when it is not a finite, non-negative number.
float BulletRange();
/// What a locked gate's strength is multiplied by (DPManager, stored "LockedGateMultiplier"): 1 when it is not a
/// number or infinite, 0 when negative.
float LockedGateMultiplier();
/// The length of one finish-road section (DPManager, stored "FinishWallDistance"): 10 when it is not a positive
/// finite number, else kept within [1, 1000].
float FinishWallDistance();
/// The finish-wall health list (DPManager, stored "LevelEndWallHealths"), as text.
std::string LevelEndWallHealths();

/// Finished runner levels + 1 (stored "EndCounter", default 1); never below 1.
int EndCounter(const platform::KeyValueStore& store);
/// Where the runner last stopped at a finish wall, from the level end (stored "HighScoreZ"); 0 (none) when it is
/// not a finite number.
float HighScoreZ(const platform::KeyValueStore& store);

/// The most finish-road rows a health list may ask for; the rest of a longer list is dropped.
inline constexpr size_t kMaxWallRows = 100;
/// The row healths of a comma-separated list: pieces split at commas, empty ones dropped, each a whole number
/// (surrounding spaces and a sign allowed). A piece that is not a whole number in the int range is skipped and
/// counted in `skipped` when given.
std::vector<int> ParseWallHealths(std::string_view text, int* skipped = nullptr);

} // namespace game::runner_stats
