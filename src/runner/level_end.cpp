/*
 * Lays out the finish road once and later handles the high-score flag beside it. BuildRoad reads
 * the stored rows, section length and level counter, then places sections along local z with
 * RoadSpawnZ as a running cursor, giving the walls their health as it goes. Registering with the
 * game manager is what lets FinWall reach this object when the runner stops. ShowHighScore waits
 * and then calls RaiseFlag, and OnFrame takes the flag over once its rise has ended.
 */
#include "runner/level_end.h"

#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "runner/fin_wall.h"
#include "runner/runner_random.h"
#include "runner/runner_stats.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace game
{

namespace
{

platform::GameObject* ChildAt(platform::GameObject& o, size_t index)
{
    return index < o.Children().size() ? o.Children()[index] : nullptr;
}

// The road surface is scaled to its section and its pattern tiled to match.
void ShapeSurface(platform::GameObject& section, const platform::Vec3& scale, const platform::Vec2* tiling)
{
    platform::GameObject* surface = ChildAt(section, 0);
    if (!surface)
    {
        return;
    }
    surface->Xform().SetLocalScale(scale);
    platform::MeshRenderer* r = surface->GetComponent<platform::MeshRenderer>();
    if (tiling && r)
    {
        if (platform::Material* m = r->GetMaterial(0))
        {
            m->tiling = *tiling;
        }
    }
}

// The fraction is dropped after the armour factor, not before: row health 5, counter 3 and factor
// 1.5 give 22.5, so 22.
float WallHealthOf(int rowHealth, int endCounter, float factor)
{
    // In double and kept to the float range the walls show: a stored counter near the int limit must not wrap.
    const double h = std::trunc(static_cast<double>(rowHealth) * endCounter * factor);
    return static_cast<float>(
        std::clamp(h, -static_cast<double>(FinWall::kHealthCeiling), static_cast<double>(FinWall::kHealthCeiling)));
}

} // namespace

void LevelEnd::OnEnabled()
{
    // BuildRoad empties the section list without destroying the old sections, so building again on
    // a later enable would leave two roads on top of each other.
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->levelEnd = Self<LevelEnd>();
    }
    BuildRoad();
}

void LevelEnd::BuildRoad()
{
    platform::World& world = GetWorld();
    const std::string list = runner_stats::LevelEndWallHealths();
    int skipped = 0;
    const std::vector<int> rows = runner_stats::ParseWallHealths(list, &skipped);
    if (skipped > 0)
    {
        world.GetTrace().Log(fmt::format("LevelEnd: {} piece(s) of the wall-health list \"{}\" are not whole "
                                         "numbers and were skipped.",
                                         skipped, list));
    }
    const float d = runner_stats::FinishWallDistance();
    const int endCounter = runner_stats::EndCounter(world.Store());
    const platform::GameObject* tpl = FinRoadTemplate.Get();
    RoadSpawnZ = kFirstSectionZ;
    _sections.clear();
    if (tpl)
    {
        platform::GameObject& first = world.Instantiate(*tpl, &Object());
        first.Xform().SetLocalPosition(platform::Vec3(0, 0, RoadSpawnZ));
        const platform::Vec2 tiling(1, -1 / (d / 10));
        ShapeSurface(first, platform::Vec3(kRoadWidth, 1, kFirstSectionLength), &tiling);
        // Moves from the middle of the first section to the middle of the next: half of the first
        // (5) plus half of d. With d = 20 the cursor goes from 5 to 20, so that section covers 10
        // to 30 and meets the first one's end. Later sections are equally long, so they just add
        // d.
        RoadSpawnZ += (d / 10 - 1) * 5 + 10;
        if (platform::GameObject* walls = ChildAt(first, 1))
        {
            world.Destroy(*walls);
        }
        _sections.push_back(first.Ref());

        std::vector<FinWall*> found;
        for (const int h : rows)
        {
            platform::GameObject& section = world.Instantiate(*tpl, &Object());
            section.Xform().SetLocalPosition(platform::Vec3(0, 0, RoadSpawnZ));
            ShapeSurface(section, platform::Vec3(kRoadWidth, 1, d), nullptr);
            RoadSpawnZ += d;
            // Recorded before the walls are looked for, so a section without a wall holder still
            // counts.
            _sections.push_back(section.Ref());
            platform::GameObject* holder = ChildAt(section, 1);
            if (!holder)
            {
                continue;
            }
            found.clear();
            holder->GetComponentsInChildren(found, true);
            for (FinWall* wall : found)
            {
                // The draw comes first and so happens for each wall even when WallArmor is off;
                // the setting does not change how many random numbers are used.
                const bool armoured = runner_random::Int(0, 1) == 0 && WallArmor;
                wall->SetWallHealth(WallHealthOf(h, endCounter, armoured ? kArmorFactor : 1.0f));
                if (platform::GameObject* armor = wall->Armor.Get())
                {
                    armor->SetActive(armoured);
                }
            }
        }
    }
    if (const platform::GameObject* endTpl = EndTemplate.Get())
    {
        platform::GameObject& end = world.Instantiate(*endTpl, &Object());
        end.Xform().SetLocalPosition(platform::Vec3(0, 0, RoadSpawnZ));
        _end = end.Ref();
    }
    if (runner_stats::HighScoreZ(world.Store()) != 0)
    {
        ShowHighScore(0);
    }
}

void LevelEnd::ShowHighScore(float time)
{
    // The wait may outlast this object, so the callback keeps a handle and does nothing once it is
    // gone.
    const platform::Handle<LevelEnd> self = Self<LevelEnd>();
    TimedWait(time,
              [self]
              {
                  if (LevelEnd* end = self.Get())
                  {
                      end->RaiseFlag();
                  }
              });
}

void LevelEnd::RaiseFlag()
{
    platform::GameObject* flag = HighScoreFlag.Get();
    if (!flag)
    {
        return;
    }
    platform::World& world = GetWorld();
    flag->SetActive(true);
    // The stored value is a distance from this object, as FinWall::Interact writes it, and is read
    // only now, after the wait: 30 stored with the level end at 100 puts the flag at 130.
    const float z = Xform().Position().z + runner_stats::HighScoreZ(world.Store());
    flag->Xform().SetPosition(platform::Vec3(kFlagX, kFlagLowY, z));
    world.Tweens().MoveY(flag->Xform(), kFlagY, kFlagRiseTime).SetId(kFlagUpId);
}

void LevelEnd::OnFrame()
{
    platform::GameObject* flag = HighScoreFlag.Get();
    if (!flag || !flag->ActiveSelf())
    {
        return;
    }
    const EX_GameManager* manager = EX_GameManager::Instance();
    const platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (!player)
    {
        return;
    }
    const float playerZ = player->Xform().Position().z;
    // The flag moves only forward: at 130 it waits for a runner at 128, jumps to 131 with a runner
    // there, and stays if the runner falls back. During the rise it is left alone, since setting
    // its position would fight the tween over its height.
    if (flag->Xform().Position().z <= playerZ && !GetWorld().Tweens().IsTweening(kFlagUpId))
    {
        flag->Xform().SetPosition(platform::Vec3(kFlagFollowX, kFlagY, playerZ));
    }
}

} // namespace game
