#pragma once

#include "economy/station.h"
#include "platform/core/component.h"

namespace game
{

/// The suit station: opens the suit shop, and counts the first visit after the first DNA sale as the tutorial's
/// last step.
class SuitStation : public platform::Component, public IStation
{
public:
    /// At tutorial stage 2, stores 3 and raises OnFirstUpgradeBuy; then opens the suit shop.
    void ProcessStation() override;
};

/// The gun station: opens the gun shop. A scene with one is a calm one, so it also swaps the action ambience for
/// the calm ambience.
class GunStation : public platform::Component, public IStation
{
public:
    /// Stops "AmbientAction" and plays "Ambient".
    void OnFirstFrame() override;
    /// Opens the gun shop.
    void ProcessStation() override;
};

} // namespace game
