#pragma once

#include "framework/game_manager_utils.h"
#include "framework/game_state.h"
#include "framework/singleton.h"

#include <string>
#include <string_view>

namespace game
{

/// The end-of-level steps every game manager shares, kept out of the template.
namespace flow
{
/// Confetti, `state` = Win, the success haptic, then the level-complete panel with 3.
void BaseWin(StateField& state);
/// `state` = Lose, the failure haptic, then the game-over panel.
void BaseLose(StateField& state);
} // namespace flow

/// The generic game manager: the game state, winning and losing, and shared maths and text helpers. T is the
/// concrete manager (see Singleton).
template <class T> class GameManager : public Singleton<T>
{
public:
    GameManager() = default;
    /// A copy keeps the designer data; it has not been enabled yet.
    GameManager(const GameManager& other) : Singleton<T>(other), state(other.state) {}

    /// The game state; Pause until something starts play. Assigning traces the change.
    StateField state{STATE::Pause};

    /// A manager that overrides this calls it too, or OnFirstEnabled never runs.
    void OnEnabled() override
    {
        if (!_firstEnableDone)
        {
            _firstEnableDone = true;
            OnFirstEnabled();
        }
    }

    /// Runs once, the first time the manager is enabled.
    virtual void OnFirstEnabled() {}
    /// A flawless finish; nothing by default.
    virtual void Perfect() {}
    /// The level is won: confetti, state Win, the success haptic, the level-complete panel.
    virtual void Win() { flow::BaseWin(state); }
    /// The level is lost: state Lose, the failure haptic, the game-over panel.
    virtual void Lose() { flow::BaseLose(state); }

    /// The pointer as fractions of the screen, 0..1 inside it (origin bottom-left).
    platform::Vec2 GetMousePosition() const { return utils::MousePosition(this->GetWorld().GetInput()); }
    /// `_angle` − 360 when above 180, else `_angle` (degrees).
    static float ConvertAngle(float _angle) { return utils::ConvertAngle(_angle); }
    /// An angle in [0, 360) kept between `min` and `max` (degrees).
    static float ClampAngle(float angle, float min, float max) { return utils::ClampAngle(angle, min, max); }
    /// The short money text with a K/M/B/T suffix; `format` is a numeric format such as "F1".
    static std::string ReturnMoneyText(float Money, std::string_view format)
    {
        return utils::ReturnMoneyText(Money, format);
    }
    /// The same with "F1": one decimal.
    static std::string ReturnMoneyText(float Money) { return utils::ReturnMoneyText(Money, "F1"); }

private:
    bool _firstEnableDone = false;
};

} // namespace game
