#pragma once

#include "loot/boss_rewards.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game
{

/// A killed boss's reward item: it hops out, flies into the player like a pickup, shrinks away and then unlocks
/// its equipment for good, 1.5 s after it was made. Leaving the scene before that unlocks nothing.
class Equipmentcontroller : public platform::Component
{
public:
    /// The hop: 1.5 units out, 3 high, 0.5 s.
    static constexpr float kHopDistance = 1.5f;
    static constexpr float kHopPower = 3.0f;
    static constexpr float kHopSeconds = 0.5f;
    static constexpr float kWaitSeconds = 0.5f;
    /// The ride into the player, to one unit above its feet.
    static constexpr float kFlySeconds = 0.3f;
    static constexpr float kShrinkSeconds = 0.2f;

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

    /// Starts the flight.
    void OnFirstFrame() override;
    /// A game closed while the item is still flying would lose for good what the boss, killed for good, gave.
    void OnAppQuit() override;

private:
    void Wait();
    void FlyToPlayer();
    void Shrink();
    void Unlock();

    bool _unlocked = false;
};

} // namespace game
