/*
 * Listens for the boss's death while enabled and plays the end of the stage as two nested waits,
 * the second starting only when the first has run out, so the final fade begins 3 s after the
 * death.
 */
#include "enemies/boss_kill_controller.h"

#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "platform/ui/graphics.h"
#include "player/scene_fade.h"

namespace game
{

void BossKillController::OnEnabled() { EventManager::OnBossDead.Subscribe(this, &BossKillController::OnBossDead); }

void BossKillController::OnDisabled() { EventManager::OnBossDead.Unsubscribe(this, &BossKillController::OnBossDead); }

void BossKillController::OnBossDead()
{
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = STATE::GameOver;
    }
    // The callbacks take copies of the handles instead of this component, and look the objects up
    // only when each wait ends.
    const platform::Handle<platform::Image> fade = _sceneChange;
    const platform::ObjectRef panel = _CompletePamel;
    TimedWait(kPanelDelay,
              [fade, panel]
              {
                  ShowFade(fade.Get(), kHalfFadeAlpha, kHalfFadeSeconds);
                  ShowObject(panel.Get());
                  EventManager::OnOxygenEmpty.Raise();
                  TimedWait(kFadeDelay, [fade] { FadeOutAndReload(fade.Get()); });
              });
}

} // namespace game
