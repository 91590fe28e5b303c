/*
 * Keeps a running key total in the world's store and mirrors it, capped, in a label. Additions
 * build on the stored total, so the display cap loses no keys: 5 stored shows as 2/3 by default.
 */
#include "loot/chain_chest.h"

#include "framework/save_keys.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <limits>

namespace game
{

int ChainChest::currentKey() const { return std::max(0, GetWorld().Store().GetInt(keys::ChainChestKeyAdded, 0)); }

void ChainChest::SetcurrentKey(int value)
{
    _currentKey = std::clamp(value, 0, kShownCap);
    if (platform::Label* text = _text.Get())
    {
        text->SetText(fmt::format("{}/{}", _currentKey, _maxKey));
    }
}

void ChainChest::OnFirstFrame() { SetcurrentKey(currentKey()); }

void ChainChest::IncreaseKey(int key)
{
    // Summed in 64 bits so that the largest int plus 1 clamps instead of overflowing.
    const int64_t total = static_cast<int64_t>(currentKey()) + std::max(key, 0);
    GetWorld().Store().SetInt(keys::ChainChestKeyAdded,
                              static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max())));
    SetcurrentKey(currentKey());
}

} // namespace game
