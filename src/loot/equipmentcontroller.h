#pragma once

#include "loot/boss_rewards.h"
#include "loot/pickups.h"
#include "platform/core/handle.h"

namespace game
{

/// A killed boss's reward item: it makes the pickups' flight into the player, crediting nothing on arrival, and
/// once it has shrunk away unlocks its equipment for good, 1.5 s after it was made. Leaving the scene before that
/// unlocks nothing.
class Equipmentcontroller : public FlyingPickup
{
public:
    /// The wait between the hop and the flight.
    static constexpr float kWaitSeconds = 0.5f;

    // Designer fields.
    /// One child model per reward, in BossRewards order.
    platform::ObjectRef rewardParnet;
    BossRewards _bossRewards = BossRewards::Jetpack;

    BossRewards GetBossRewards() const { return _bossRewards; }
    /// Sets the reward and switches its model (child `value` of rewardParnet) on; the other models keep their
    /// state. The boss calls it right after making the item.
    void SetBossRewards(BossRewards value);
    /// True once the equipment has been unlocked.
    bool Unlocked() const { return _unlocked; }

    /// A game closed while the item is still flying would lose for good what the boss, killed for good, gave.
    void OnAppQuit() override;

protected:
    float WaitSeconds() override { return kWaitSeconds; }
    /// The item brings nothing to the ledger.
    void Credit() override {}
    /// Stores the unlock flag and raises its event.
    void Shrunk() override;

private:
    void Unlock();

    bool _unlocked = false;
};

} // namespace game
