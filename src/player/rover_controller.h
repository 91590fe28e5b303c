#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/world_seams.h"

#include <string>

namespace platform
{
class Image;
class Label;
class Waypoint;
} // namespace platform

namespace game
{

/// The rover that takes the fuel the player brings: each visit with a unit of fuel adds one to the stored "fuel"
/// over a second, its gauge filling by delivered ÷ needed up to the gauge's ceiling, its label reading
/// "delivered / needed". Its marker comes on once fuel has been found (OnRoverFuelFound).
class RoverController : public platform::Component, public IRoverZone
{
public:
    /// The gauge never fills past this: its dial sweeps three quarters of a turn. The fuel itself is stored in
    /// full, so nothing delivered is lost to the gauge.
    static constexpr float kGaugeCeiling = 0.75f;
    /// Seconds a delivery takes to run up the gauge.
    static constexpr float kRefuelSeconds = 1.0f;

    // Designer fields.
    /// The gauge (a filled image).
    platform::Handle<platform::Image> _fillbar;
    /// Fuel the rover asks for; the gauge's scale.
    float _needFuel = 3;
    platform::Handle<platform::Label> _fuelText;

    /// The delivered fuel as stored ("fuel"); a value that is no finite amount of fuel (NaN, ±inf, negative)
    /// reads as none.
    float currentFuel() const;
    /// Keeps `value` as the delivered fuel, fills the gauge with it and stores it.
    void SetCurrentFuel(float value);
    /// The gauge's fill for `fuel` of `needFuel`: the share, up to the ceiling; 0 when nothing is needed.
    static float GaugeFill(float fuel, float needFuel);
    /// The label's text: both amounts in the shortest form that reads back exactly, joined by " / ".
    static std::string FuelText(float fuel, float needFuel);

    /// One unit more, run up over a second, when the player holds a unit of fuel; else nothing. A delivery still
    /// running is finished first, so two quick visits add two units.
    void Refuel() override;
    /// The rover's marker on.
    void ShowIndicator();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

private:
    platform::Handle<platform::Waypoint> _waypoint;
    float _currentFuel = 0;
};

} // namespace game
