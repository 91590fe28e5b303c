#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <vector>

namespace platform
{
class Image;
class Label;
} // namespace platform

namespace game
{

struct WeaponSO;

/// One card of the gun shop: shows a weapon's values and the next upgrade's, unlocks or upgrades it, selects it.
/// The card lends its buy button, cover, labels and availability mark to the weapon's price record.
class GunButton : public platform::Component
{
public:
    // Designer fields, in scene order.
    platform::Handle<platform::Label> _currentDamageText;
    platform::Handle<platform::Label> _nextDamageText;
    platform::Handle<platform::Label> _currentFireRateText;
    platform::Handle<platform::Label> _nextFireRateText;
    platform::Handle<platform::Label> _currentFireRangeText;
    platform::Handle<platform::Label> _nextFireRangeText;
    /// Decorations of the next-upgrade display, shown only while a next upgrade can be bought.
    std::vector<platform::ObjectRef> _midIcons;
    std::vector<platform::ObjectRef> _upgradeIcons;
    platform::Handle<platform::Label> _weaponNameText;
    platform::Handle<platform::Label> _costText;
    platform::ObjectRef _enabledButton;
    platform::ObjectRef _disableButton;
    platform::ObjectRef _rwButton;
    platform::Handle<platform::Label> _levelText;
    platform::Handle<platform::Label> _buyButtonText;
    /// The badge of a fully upgraded weapon.
    platform::ObjectRef _maxeedOut;
    /// The currency icon beside the price.
    platform::ObjectRef _curency;
    platform::Handle<platform::Image> _icon;
    /// The selection mark.
    platform::ObjectRef _selected;
    /// The lock overlay.
    platform::ObjectRef _locked;
    platform::ObjectRef _canBuy;

    /// The card's weapon (null until the shop binds one).
    struct WeaponSO* WeaponSO() const { return _weaponSO; }
    /// Binds the card to `w` and shows it: ownership and upgrade level from the store, values, price, states.
    void SetWeaponSO(struct WeaponSO* w);

    /// The buy button: unlocks a weapon not owned (and selects it) or buys its next upgrade, storing all of it in
    /// one commit. A fully upgraded weapon takes no more money.
    void UpgradeWeaponSO();
    /// Marks this card selected and stores its weapon as "SelectedWeapon"; nothing for a weapon not owned or a
    /// card already selected.
    void SelectWeapon();
    /// Hides this card's selection mark (the stored selection is left alone).
    void DeselecctWeapon();
    /// True while the selection mark shows.
    bool IsSelected() const;

private:
    void Bind();

    struct WeaponSO* _weaponSO = nullptr;
};

} // namespace game
