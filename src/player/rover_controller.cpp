/*
 * Keeps the rover's delivered fuel in the world's store and shows it on a gauge and a label.
 * SetCurrentFuel is where the member, the gauge and the store are brought to the same amount;
 * OnFirstFrame passes the stored amount through it, and Refuel drives it with a tween, so every
 * step of a delivery is stored. The marker, looked up in OnCreated, is switched on by an event
 * heard between OnEnabled and OnDisabled.
 */
#include "player/rover_controller.h"

#include "economy/currency_manager.h"
#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace game
{

float RoverController::GaugeFill(float fuel, float needFuel)
{
    // Negated so that a NaN need also gives an empty gauge; `needFuel <= 0` would let it through
    // to the division.
    if (!(needFuel > 0.0f) || !std::isfinite(fuel))
    {
        return 0.0f;
    }
    // With 3 needed, 1 gives 0.33 and 2 gives 0.67, but 3 gives 1 and is held at 0.75.
    return std::clamp(fuel / needFuel, 0.0f, kGaugeCeiling);
}

std::string RoverController::FuelText(float fuel, float needFuel) { return fmt::format("{} / {}", fuel, needFuel); }

float RoverController::currentFuel() const
{
    const float stored = GetWorld().Store().GetFloat(keys::RoverFuel, 0.0f);
    return std::isfinite(stored) && stored >= 0.0f ? stored : 0.0f;
}

void RoverController::SetCurrentFuel(float value)
{
    _currentFuel = value;
    if (platform::Image* gauge = _fillbar.Get())
    {
        gauge->SetFillAmount(GaugeFill(value, _needFuel));
    }
    GetWorld().Store().SetFloat(keys::RoverFuel, _currentFuel);
}

void RoverController::OnCreated()
{
    if (platform::Waypoint* waypoint = Object().GetComponent<platform::Waypoint>())
    {
        _waypoint = waypoint->Self<platform::Waypoint>();
    }
}

void RoverController::OnEnabled() { EventManager::OnRoverFuelFound.Subscribe(this, &RoverController::ShowIndicator); }

void RoverController::OnDisabled()
{
    EventManager::OnRoverFuelFound.Unsubscribe(this, &RoverController::ShowIndicator);
}

void RoverController::OnFirstFrame()
{
    if (platform::Image* gauge = _fillbar.Get())
    {
        gauge->SetFillAmount(0.0f);
    }
    // Writing back what was just read replaces an unusable stored amount with 0 and sets
    // _currentFuel, which the label below shows.
    SetCurrentFuel(currentFuel());
    if (platform::Label* label = _fuelText.Get())
    {
        label->SetText(FuelText(_currentFuel, _needFuel));
    }
}

void RoverController::Refuel()
{
    const EX_CurrencyManager* ledger = EX_CurrencyManager::Instance();
    if (!ledger || !(ledger->Fuel() >= 1.0f))
    {
        return;
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    const platform::TweenTarget self(Self<RoverController>());
    // Must come before the amounts are read: a delivery from 1 to 2 that stands at 1.4 jumps to 2,
    // so the next runs from 2 to 3 and not from 1.4 to 2.4.
    tweens.CompleteTarget(self);
    if (platform::Label* label = _fuelText.Get())
    {
        // The label shows the final amount at once, while the gauge takes the whole tween to reach
        // it.
        label->SetText(FuelText(_currentFuel + 1.0f, _needFuel));
    }
    const float from = currentFuel();
    // The tween may outlast the rover, so its callback holds a handle and checks it at each step.
    const platform::Handle<RoverController> handle = Self<RoverController>();
    tweens
        .Float(
            from, from + 1.0f, kRefuelSeconds,
            [handle](float v)
            {
                if (RoverController* rover = handle.Get())
                {
                    rover->SetCurrentFuel(v);
                }
            },
            self)
        .SetEase(platform::Ease::InOutSine);
}

void RoverController::ShowIndicator()
{
    if (platform::Waypoint* waypoint = _waypoint.Get())
    {
        waypoint->SetTracking(true);
    }
}

} // namespace game
