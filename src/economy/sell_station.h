#pragma once

#include "economy/station.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <cstdint>

namespace game
{

/// A sell station: standing still in it turns all the DNA (or all the gems) into money at the income rate, the DNA
/// or gems flying from the player onto the station's collector and the money back. The first DNA sale is the
/// tutorial's second step.
class SellStation : public platform::Component, public IStation
{
public:
    /// What the station buys.
    enum class StationType : int32_t
    {
        Dna = 0,
        Gem = 1,
    };

    // Designer fields.
    StationType _stationType = StationType::Dna;
    /// Where the sold DNA or gems land: a child of it at random.
    platform::ObjectRef _dnacollector;

    /// Sells, and for DNA advances the tutorial from the dome's first entry (even with no DNA to sell).
    void ProcessStation() override;
};

} // namespace game
