#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <vector>

namespace game
{

class GunButton;

/// Builds the gun shop: one card per weapon of the weapon manager's list, in order, under the cards panel; then
/// selects the stored weapon's card and hides the shop until it is opened. Sits on the gun shop's own object.
class WeaponUIManager : public platform::Component
{
public:
    // Designer fields.
    /// The card template (carries a GunButton).
    platform::ObjectRef _gunButton;
    /// The transform that holds the cards.
    platform::ObjectRef _panel;
    /// Card i stands at the template's anchored position + i × this (the toolkit has no layout groups).
    platform::Vec2 cardSpacing{0, -300};

    /// Builds the cards, parks the cards panel at local Y −1000, selects the stored weapon's card and hides the
    /// shop.
    void OnFirstFrame() override;

    /// The cards built, in weapon order.
    const std::vector<platform::Handle<GunButton>>& Cards() const { return _cards; }

private:
    std::vector<platform::Handle<GunButton>> _cards;
};

} // namespace game
