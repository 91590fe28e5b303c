/*
 * Runs timed waits as tweens on the current world, targeting the registered manager's transform
 * when there is one and falling back to a plain delay when there is none.
 */
#include "framework/ex_time_manager.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

void EX_TimeManager::OnCreated()
{
    _instance = Self<EX_TimeManager>();
    GetWorld().Clock().targetFrameRate = kTargetFrameRate;
}

platform::Tween TimedWait(float seconds, platform::Callback action, platform::TweenId id)
{
    platform::World* w = platform::World::CurrentOrNull();
    if (!w)
    {
        return {};
    }
    platform::World& world = *w;
    platform::Tween t;
    if (EX_TimeManager* tm = EX_TimeManager::Instance())
    {
        t = world.Tweens().MoveX(tm->Xform(), 0, seconds);
    }
    else
    {
        t = world.Tweens().Delay(seconds);
    }
    // Setting the id after the branch gives both kinds of wait the same one.
    if (!id.IsNone())
    {
        t.SetId(id);
    }
    t.OnComplete(std::move(action));
    return t;
}

} // namespace game
