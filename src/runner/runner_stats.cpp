/*
 * Reads the runner's stats, tuning and saved progress and bounds the numbers before the stage uses
 * them. The getters ask a manager if one exists, else use a default, and then replace values out
 * of range. ParseWallHealths turns the health list's text into numbers, using Trim and ParseInt on
 * each piece.
 */
#include "runner/runner_stats.h"

#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/save_keys.h"
#include "platform/core/store.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game::runner_stats
{

namespace
{

float NonNegative(float v) { return std::isfinite(v) && v >= 0 ? v : 0.0f; }

// Takes a pointer to a getter so the three bullet stats share one path. The fallback serves only
// when there is no manager; a bad reading becomes 0.
template <class F> float Stat(F read, float fallback)
{
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    return NonNegative(stats ? (stats->*read)() : fallback);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    {
        s.remove_suffix(1);
    }
    return s;
}

bool ParseInt(std::string_view s, int& out)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
    {
        // from_chars does not accept a leading plus, so it is removed. The minus test then stops
        // "+-5" from reading as -5.
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
        {
            return false;
        }
    }
    if (s.empty())
    {
        return false;
    }
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Requiring the end of the text refuses "12a", which would otherwise read as 12; a number too
    // big for int comes back as an error.
    return error == std::errc() && end == s.data() + s.size();
}

} // namespace

float BulletDamage() { return Stat(&PlayerStatManager::BulletDamage, 1); }
float BulletRate() { return Stat(&PlayerStatManager::BulletRate, 1); }
float BulletRange() { return Stat(&PlayerStatManager::BulletRange, 10); }

float LockedGateMultiplier()
{
    const DPManager* dp = DPManager::Instance();
    const float m = dp ? dp->LockedGateMultiplierValue() : 1.0f;
    if (!std::isfinite(m))
    {
        return 1;
    }
    return std::max(m, 0.0f);
}

float FinishWallDistance()
{
    constexpr float kDefault = 10;
    const DPManager* dp = DPManager::Instance();
    const float d = dp ? dp->FinishWallDistanceValue() : kDefault;
    if (!std::isfinite(d) || !(d > 0))
    {
        return kDefault;
    }
    // A small positive length such as 0.5 is raised to 1, while 0 and below have already become
    // 10.
    return std::clamp(d, 1.0f, 1000.0f);
}

std::string LevelEndWallHealths()
{
    const DPManager* dp = DPManager::Instance();
    return dp ? dp->LevelEndWallHealthsValue() : std::string("1,2,3,4,5,6,7,8,9,10");
}

int EndCounter(const platform::KeyValueStore& store) { return std::max(1, store.GetInt(keys::EndCounter, 1)); }

float HighScoreZ(const platform::KeyValueStore& store)
{
    const float z = store.GetFloat(keys::HighScoreZ, 0);
    return std::isfinite(z) ? z : 0.0f;
}

std::vector<int> ParseWallHealths(std::string_view text, int* skipped)
{
    std::vector<int> rows;
    int bad = 0;
    size_t start = 0;
    // "5,,x, 7" gives rows 5 and 7 with one piece skipped. The <= lets a trailing comma end on an
    // empty piece, which is dropped.
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty())
        {
            int h = 0;
            if (!ParseInt(piece, h))
            {
                // Bad pieces are counted even after the list is full, but valid rows past
                // kMaxWallRows are dropped uncounted.
                ++bad;
            }
            else if (rows.size() < kMaxWallRows)
            {
                rows.push_back(h);
            }
        }
        if (comma == std::string_view::npos)
        {
            break;
        }
        start = comma + 1;
    }
    if (skipped)
    {
        *skipped = bad;
    }
    return rows;
}

} // namespace game::runner_stats
