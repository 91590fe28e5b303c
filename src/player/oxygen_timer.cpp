/*
 * Drains the oxygen figure while the player is moving and runs the end of the attempt when it
 * reaches zero. The first frame loads the amount from the player stats; after that OnFrame
 * subtracts frame time, and SetOxygen keeps the stored value and the label in step. The move
 * events only flip a flag that OnFrame checks. Reaching zero starts a delayed chain, TankEmpty
 * then EmptySequence, which CloseTimer can cut short during the first delay.
 */
#include "player/oxygen_timer.h"

#include "economy/player_stat_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "platform/core/locale.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"
#include "player/scene_fade.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

constexpr platform::Color kWarnRed{1, 0, 0, 1};
constexpr platform::Color kWarnBlack{0, 0, 0, 1};
constexpr float kThrobScale = 1.3f;

/// Rises from 0 to `length` and falls back, one full cycle every 2 × `length`.
float PingPong(double t, float length)
{
    // With length 0.5 the period is 1: t = 1.7 wraps to m = 0.7, and 0.5 - |0.7 - 0.5| gives 0.3.
    // The wrap is done in double so a large clock value keeps its fraction.
    const double period = 2.0 * length;
    const double m = t - std::floor(t / period) * period;
    return static_cast<float>(length - std::abs(m - length));
}

} // namespace

void OxygenTimer::SetOxygen(float value)
{
    _oxygen = value;
    if (platform::Label* label = _oxygenText.Get())
    {
        // One decimal in the device's format, as every figure the game shows. The last frame's step can overshoot
        // below zero; the figure never reads "-0.0".
        label->SetText(platform::FormatFixed(value <= 0.0f ? 0.0 : static_cast<double>(value), 1));
    }
}

void OxygenTimer::OnPlayerStartMove() { _startTimer = true; }

void OxygenTimer::OnPlayerStopMove() { _startTimer = false; }

void OxygenTimer::CloseTimer()
{
    Object().SetActive(false);
    // The empty-tank wait is registered with the world under this id, so it is killed by id as
    // well as deactivating the object.
    GetWorld().Tweens().Kill(platform::TweenId(kTweenId));
}

void OxygenTimer::OnEnabled()
{
    EventManager::OnPlayerStartMove.Subscribe(this, &OxygenTimer::OnPlayerStartMove);
    EventManager::OnPlayerStopMove.Subscribe(this, &OxygenTimer::OnPlayerStopMove);
    EventManager::OnPlayerEnterBossArea.Subscribe(this, &OxygenTimer::CloseTimer);
    EventManager::OnPlayerEnterDome.Subscribe(this, &OxygenTimer::CloseTimer);
    EventManager::OnPlayerDead.Subscribe(this, &OxygenTimer::CloseTimer);
}

void OxygenTimer::OnDisabled()
{
    EventManager::OnPlayerStartMove.Unsubscribe(this, &OxygenTimer::OnPlayerStartMove);
    EventManager::OnPlayerStopMove.Unsubscribe(this, &OxygenTimer::OnPlayerStopMove);
    EventManager::OnPlayerEnterBossArea.Unsubscribe(this, &OxygenTimer::CloseTimer);
    EventManager::OnPlayerEnterDome.Unsubscribe(this, &OxygenTimer::CloseTimer);
    EventManager::OnPlayerDead.Unsubscribe(this, &OxygenTimer::CloseTimer);
}

void OxygenTimer::OnFirstFrame()
{
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    SetOxygen(stats ? stats->Oxygen() : 0.0f);
}

void OxygenTimer::OnFrame()
{
    if (!_startTimer)
    {
        return;
    }
    const EX_GameManager* manager = EX_GameManager::Instance();
    // GameOver, set by TankEmpty, also closes this gate, so the tank empties once and not again on
    // each later frame.
    if (!manager || manager->state == STATE::GameOver || manager->state == STATE::Pause)
    {
        return;
    }
    const float dt = GetWorld().Clock().deltaTime;
    SetOxygen(_oxygen - dt);
    if (_oxygen <= kWarningLevel)
    {
        Warn(dt);
    }
    if (_oxygen <= 0.0f)
    {
        TankEmpty();
    }
}

void OxygenTimer::Warn(float dt)
{
    const float p = PingPong(2.0 * GetWorld().Clock().time, 0.5f);
    if (platform::Label* label = _oxygenText.Get())
    {
        // Clock time is doubled, so a cycle lasts half a second: a quarter second red, then a
        // quarter second black.
        label->SetColor(p > 0.25f ? kWarnRed : kWarnBlack);
    }
    platform::Transform& t = Xform();
    const float goal = p > 0.1f ? kThrobScale : 1.0f;
    // Moves a fraction dt of the remaining way each frame: from scale 1.0 towards 1.3, a 1/60 s
    // frame gives 1.005. The clamp stops a long frame from overshooting the goal.
    t.SetLocalScale(glm::mix(t.LocalScale(), platform::Vec3(goal), std::clamp(dt, 0.0f, 1.0f)));
}

void OxygenTimer::TankEmpty()
{
    // The last step can leave a small negative amount, such as 0.010 - 0.016 = -0.006; the stored
    // value is brought back to exactly 0.
    SetOxygen(0.0f);
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = STATE::GameOver;
    }
    const platform::Handle<OxygenTimer> self = Self<OxygenTimer>();
    TimedWait(
        kEmptyDelay,
        [self]
        {
            // The handle is resolved again when the wait ends, since the timer may be gone by
            // then.
            if (OxygenTimer* timer = self.Get())
            {
                timer->EmptySequence();
            }
        },
        platform::TweenId(kTweenId));
}

void OxygenTimer::EmptySequence()
{
    if (platform::Label* label = _oxygenText.Get())
    {
        if (platform::GameObject* widget = label->Object().Parent())
        {
            widget->SetActive(false);
        }
    }
    ShowFade(_sceneChange.Get(), 0.5f, 0.5f);
    ShowObject(_outOfOxygenPanel.Get());
    EventManager::OnOxygenEmpty.Raise();
    const platform::Handle<platform::Image> fade = _sceneChange;
    // Captures the image handle and not this timer, so the reload does not depend on the timer
    // still existing. No id is passed here, unlike the wait in TankEmpty.
    TimedWait(kPanelStay, [fade] { FadeOutAndReload(fade.Get()); });
}

} // namespace game
