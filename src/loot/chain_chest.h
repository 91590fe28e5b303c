#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/world_seams.h"

namespace platform
{
class Label;
} // namespace platform

namespace game
{

/// The chest that keys are brought to: it counts, for good, the keys the player has brought and shows the count
/// against `_maxKey`. It only counts and shows; reaching the most opens nothing.
class ChainChest : public platform::Component, public IChainChestZone
{
public:
    /// The count shown stops here, whatever has been brought.
    static constexpr int kShownCap = 2;

    // Designer fields.
    platform::Handle<platform::Label> _text;
    int _maxKey = 3;

    /// The keys brought so far: the stored "chainChestKeyAdded" (below zero, never written by the game, reads as
    /// none).
    int currentKey() const;
    /// Shows `value` (2 when it is more than 1, 0 when below 0) as "value/_maxKey".
    void SetcurrentKey(int value);
    /// The count shown.
    int ShownKey() const { return _currentKey; }

    /// Shows the stored count.
    void OnFirstFrame() override;
    /// Stores `key` more keys brought (a count below zero brings none; the total holds at the largest int) and
    /// shows the new total.
    void IncreaseKey(int key) override;

private:
    int _currentKey = 0;
};

} // namespace game
