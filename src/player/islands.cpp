/*
 * Turns a trigger contact into a tweened jump between islands. IslandTrigger passes the player to
 * the controller it found on creation, which checks the jetpack, switches movement off, pauses the
 * game state and starts the jump; Land gives all of this back when the tween completes. The
 * controller's answer tells the trigger whether to stay latched. The last-dome control works apart
 * from them, changing signs and waking a trigger object when its event is raised.
 */
#include "player/islands.h"

#include "economy/dp_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/graphics.h"
#include "player/jetpack_controller.h"
#include "player/player_animator.h"
#include "player/player_handover.h"
#include "player/player_joystick_controller.h"
#include "player/scene_fade.h"

#include <string>

namespace game
{

namespace
{

constexpr platform::Color kOpenPlate{1, 1, 1, 1};
constexpr platform::Color kShutPlate{1, 0, 0, 1};

// The jump tween writes the player's position itself, so the character controller and the joystick
// movement are both off while it runs. Either component may be absent.
void SetMovement(platform::GameObject& player, bool on)
{
    if (platform::CharacterController* controller = player.GetComponent<platform::CharacterController>())
    {
        controller->SetEnabled(on);
    }
    if (PlayerJoystickController* movement = player.GetComponent<PlayerJoystickController>())
    {
        movement->SetEnabled(on);
    }
}

void SetState(STATE state)
{
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = state;
    }
}

} // namespace

std::string IslandController::SignText(int jetpackLevel)
{
    return jetpackLevel <= 0 ? std::string("JETPACK REQUIRED") : "JETPACK LEVEL " + std::to_string(jetpackLevel);
}

bool IslandController::IsOpen() const
{
    // Stored levels count from 0 and needed ones from 1, hence the subtraction: a need of 3 is met
    // by a stored 2 but not by 1. A need of 0 compares with -1, so an active jetpack at level 0 is
    // enough. Without a manager the crossing is shut.
    const DPManager* dp = DPManager::Instance();
    // Widened: a level of INT_MIN must not wrap round to a crossing anyone can take.
    return dp && dp->JetpackActive() &&
           static_cast<long long>(dp->JetpackSpeedLevel()) >= static_cast<long long>(_jetpackLevel) - 1;
}

void IslandController::OnFirstFrame()
{
    if (platform::Label* label = _jetpackText.Get())
    {
        label->SetText(SignText(_jetpackLevel));
    }
    if (platform::Image* plate = _square.Get())
    {
        // The colour is worked out once, on the first frame, whereas a crossing asks IsOpen()
        // afresh at each attempt.
        plate->SetColor(IsOpen() ? kOpenPlate : kShutPlate);
    }
}

bool IslandController::OnIslandTriggerEnter(platform::GameObject& player)
{
    // Checked before anything is touched, so a refused player keeps movement and the game state
    // stays as it was.
    if (!IsOpen())
    {
        return false;
    }
    EventManager::OnPlayerStopMove.Raise();
    SetState(STATE::Pause);
    SetMovement(player, false);
    if (JetpackController* jetpack = player.GetComponentInChildren<JetpackController>(true))
    {
        jetpack->Thrust();
    }
    if (PlayerAnimator* animator = player.GetComponent<PlayerAnimator>())
    {
        animator->Idle();
    }
    const platform::GameObject* landing = _islandEnter.Get();
    // Without a landing point the player jumps up and comes down on the same spot; the full
    // sequence still runs, so Land gives control back as usual.
    const platform::Vec3 point = landing ? landing->Xform().Position() : player.Xform().Position();
    TurnModelTowards(player, point, kTurnSeconds);
    // The jump lasts 5 seconds, during which the island or the player may be destroyed. The
    // callback therefore holds handles and calls Land only if both still exist.
    const platform::Handle<IslandController> self = Self<IslandController>();
    const platform::ObjectRef playerRef = player.Ref();
    GetWorld()
        .Tweens()
        .Jump(player.Xform(), point, kJumpPower, 1, kJumpSeconds)
        .SetEase(platform::Ease::InQuad)
        .OnComplete(
            [self, playerRef]
            {
                IslandController* island = self.Get();
                platform::GameObject* p = playerRef.Get();
                if (island && p)
                {
                    island->Land(*p);
                }
            });
    return true;
}

void IslandController::Land(platform::GameObject& player)
{
    // Reverses the steps taken at take-off: movement on, thrusters off, state back to Play. A new
    // step added to the take-off that must not outlast the jump needs its counterpart here.
    SetMovement(player, true);
    if (JetpackController* jetpack = player.GetComponentInChildren<JetpackController>(true))
    {
        jetpack->StopThrust();
    }
    SetState(STATE::Play);
}

void IslandTrigger::OnCreated()
{
    if (IslandController* island = Object().GetComponentInParent<IslandController>())
    {
        _islandController = island->Self<IslandController>();
    }
}

void IslandTrigger::OnTriggerEntered(platform::Collider& other)
{
    // The latch ignores further enter reports from a refused player until a left report clears it.
    if (_triggered || !IsPlayer(other.Object()))
    {
        return;
    }
    IslandController* island = _islandController.Get();
    // A trigger with no controller counts as a refusal, so it latches in the same way.
    const bool crossing = island && island->OnIslandTriggerEnter(other.Object());
    // A crossing switches the character's collider off, which ends the contact without a left report: without
    // this the trigger would stay latched and refuse the player for the rest of the scene.
    _triggered = !crossing;
}

void IslandTrigger::OnTriggerLeft(platform::Collider& other)
{
    if (IsPlayer(other.Object()))
    {
        _triggered = false;
    }
}

void LastDomeTextControl::OnEnabled()
{
    // Paired with the removal in OnDisabled, so the event cannot call into a component that is
    // gone. An event raised while this one is disabled is missed.
    EventManager::OnLastDomeShow.Subscribe(this, &LastDomeTextControl::OnLastDome);
}

void LastDomeTextControl::OnDisabled()
{
    EventManager::OnLastDomeShow.Unsubscribe(this, &LastDomeTextControl::OnLastDome);
}

void LastDomeTextControl::OnLastDome()
{
    if (platform::GameObject* enter = _enterext.Get())
    {
        enter->SetActive(false);
    }
    ShowObject(_continueText.Get());
    ShowObject(_islandTrigger.Get());
}

} // namespace game
