#pragma once

namespace platform
{
class Transform;
} // namespace platform

namespace game
{

// Declared beside the ledger so that the ledger can implement it: the character's trigger reactions (a library
// above the economy) reach the deliveries through this interface until the ledger's conversions exist.

/// The ledger's deliveries of fuel and keys with their flying icons (EX_CurrencyManager's conversions).
class ICurrencyDeliveries
{
public:
    virtual ~ICurrencyDeliveries() = default;
    /// One unit of fuel flies into the rover at `station`; declines while converting or without fuel.
    virtual void ConvertFuelToCar(platform::Transform& station) = 0;
    /// One key flies into the chest at `station`; declines while converting or without keys.
    virtual void ConvertKeyToChest(platform::Transform& station) = 0;
};

} // namespace game
