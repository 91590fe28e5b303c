/*
 * Moves the player between scenes through two triggers that follow one pattern: check the collider
 * and the scene index, latch, hand the player to tweens, fade, and load the scene when the fade
 * ends. The latch is set only after the checks pass, so a refused door can be tried again. Walk
 * and fade run side by side, and the end of the fade opens the scene: it takes 1 second against 2
 * for the walk, so the load comes while the player is still walking.
 */
#include "player/dome_doors.h"

#include "framework/event_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/save_keys.h"
#include "framework/scene_loader.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/ui/graphics.h"
#include "platform/ui/tweens.h"
#include "player/player_handover.h"
#include "player/scene_fade.h"

#include <fmt/format.h>

namespace game
{

namespace
{

/// True when `index` names a scene of the build list other than the boot scene; else logs why the door stays shut.
bool OpensOnto(platform::World& world, int index, const platform::GameObject& door)
{
    const platform::SceneSource* source = world.GetSceneSource();
    // Without a scene source there is no count to compare with, so every index from 1 up passes.
    // With a count of 4, indices 1 to 3 pass, while 0 and 4 are refused.
    if (index >= 1 && (!source || index < source->Count()))
    {
        return true;
    }
    // Walking the player into a black screen that never opens a scene would end the game for good.
    world.GetTrace().Log(
        fmt::format("{}: build index {} names no playable scene; the door stays shut.", door.Path(), index));
    return false;
}

/// The fade to opaque, then `done`; without an image `done` runs after the same time.
void FadeThen(platform::Image* fade, float seconds, platform::Callback done)
{
    if (!fade)
    {
        TimedWait(seconds, std::move(done));
        return;
    }
    ShowObject(&fade->Object());
    fade->SetEnabled(true);
    platform::FadeAlpha(*fade, 1.0f, seconds).SetEase(platform::Ease::OutQuad).OnComplete(std::move(done));
}

} // namespace

void DomeEnterTrigger::OnTriggerEntered(platform::Collider& other)
{
    // The player test stands before OpensOnto because OpensOnto logs each refusal; other colliders
    // touching the door leave no line in the trace.
    if (_entered || !IsPlayer(other.Object()) || !OpensOnto(GetWorld(), _sceneIndex, Object()))
    {
        return;
    }
    _entered = true;
    Enter(other.Object());
}

void DomeEnterTrigger::Enter(platform::GameObject& player)
{
    platform::World& world = GetWorld();
    platform::KeyValueStore& store = world.Store();
    if (store.GetInt(keys::FirstDomeTutorial, 0) == 0)
    {
        store.SetInt(keys::FirstDomeTutorial, 1);
    }
    StartDoorWalk(player, _camera.Get());
    // Without a target the player is not walked anywhere, but the fade and the scene load go on as
    // usual.
    if (const platform::GameObject* target = _target.Get())
    {
        const platform::Vec3 point = target->Xform().Position();
        world.Tweens().Move(player.Xform(), point, kWalkSeconds).SetEase(platform::Ease::OutQuad);
        TurnModelTowards(player, point, kTurnSeconds);
    }
    platform::Image* fade = _sceneChange.Get();
    if (fade)
    {
        ShowObject(&fade->Object());
    }
    EventManager::OnPlayerEnterDome.Raise();
    // The callback holds a handle instead of `this`, since the door may be gone when the fade
    // ends; in that case no scene is loaded from here.
    const platform::Handle<DomeEnterTrigger> self = Self<DomeEnterTrigger>();
    FadeThen(fade, kFadeSeconds,
             [self]
             {
                 if (DomeEnterTrigger* door = self.Get())
                 {
                     door->Arrive();
                 }
             });
}

void DomeEnterTrigger::Arrive()
{
    platform::World& world = GetWorld();
    if (DomeEnter)
    {
        platform::KeyValueStore& store = world.Store();
        // The respawn point and the opening view's flag change together or not at all.
        platform::StoreTransaction transaction(store);
        // Must be compared before the new index is stored below. With 2 stored and a door to 3,
        // the flag drops to 0 and 3 is stored; entering 3 again finds them equal and leaves the
        // flag alone.
        if (store.GetInt(keys::SceneIndex, SceneLoader::kDefaultSceneIndex) != _sceneIndex)
        {
            store.SetInt(keys::AppQuit, 0);
        }
        store.SetInt(keys::SceneIndex, _sceneIndex);
    }
    world.LoadScene(_sceneIndex);
}

void DomeExitTrigger::OnTriggerEntered(platform::Collider& other)
{
    platform::World& world = GetWorld();
    // The exit of scene 2 opens scene 3. In the last scene of the list the index equals the count,
    // so OpensOnto refuses it.
    const int next = world.ActiveSceneIndex() + 1;
    if (_exited || !IsPlayer(other.Object()) || !OpensOnto(world, next, Object()))
    {
        return;
    }
    _exited = true;
    platform::GameObject& player = other.Object();
    StartDoorWalk(player, _camera.Get());
    // The end point is measured from the trigger's own z, not the player's: a trigger at z 20
    // sends the player to 25 wherever the contact was.
    world.Tweens()
        .MoveZ(player.Xform(), Xform().Position().z + kWalkDistance, kWalkSeconds)
        .SetEase(platform::Ease::OutQuad);
    const platform::ObjectRef playerRef = player.Ref();
    FadeThen(_sceneChange.Get(), kFadeSeconds,
             [playerRef, next]
             {
                 platform::World& w = platform::World::Current();
                 if (platform::GameObject* p = playerRef.Get())
                 {
                     // The 2-second walk is still running when the 1-second fade ends, so its
                     // tween is stopped before the scene changes. The load itself needs only the
                     // captured index and goes ahead even if the player is gone.
                     w.Tweens().KillTarget(platform::TweenTarget(p->Ref()));
                 }
                 w.LoadScene(next);
             });
}

} // namespace game
