#include "economy/gun_button.h"

#include "economy/incremental_manager.h"
#include "economy/weapon_manager.h"
#include "economy/weapon_so.h"
#include "framework/save_keys.h"
#include "platform/core/locale.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <algorithm>

namespace game
{

namespace
{

void SetActive(const platform::ObjectRef& ref, bool on)
{
    if (platform::GameObject* o = ref.Get())
    {
        o->SetActive(on);
    }
}

void SetActive(const std::vector<platform::ObjectRef>& refs, bool on)
{
    for (const platform::ObjectRef& r : refs)
    {
        SetActive(r, on);
    }
}

void SetText(const platform::Handle<platform::Label>& label, const std::string& text)
{
    if (platform::Label* l = label.Get())
    {
        l->SetText(text);
    }
}

void SetLabelActive(const platform::Handle<platform::Label>& label, bool on)
{
    if (platform::Label* l = label.Get())
    {
        l->Object().SetActive(on);
    }
}

std::string General(double v) { return platform::FormatGeneral(v); }

// An integer's general format has every digit; the 7-digit limit belongs to floats.
std::string General(int v) { return std::to_string(v); }

/// The weapon's stored upgrade level. The game never writes a negative one; a stray one reads as level 0, because
/// the card would otherwise show row L + 1 from before the first row.
int StoredUpgradeLevel(const platform::KeyValueStore& store, const std::string& weaponName)
{
    return std::max(0, store.GetInt(keys::WeaponUpgradeLevel(weaponName), 0));
}

} // namespace

void GunButton::SetWeaponSO(struct WeaponSO* w)
{
    _weaponSO = w;
    Bind();
}

bool GunButton::IsSelected() const
{
    const platform::GameObject* mark = _selected.Get();
    return mark && mark->ActiveSelf();
}

void GunButton::Bind()
{
    struct WeaponSO* w = _weaponSO;
    if (!w)
    {
        return;
    }
    Incremental& price = w->Incremental;
    price.ID = w->weaponName;
    price.CostText = _costText;
    price.LevelText = _levelText;
    price.EnabledBtn = _enabledButton;
    price.DisableBtn = _disableButton;
    price.RwBtn = _rwButton;
    price.canBuy = _canBuy;

    platform::KeyValueStore& store = GetWorld().Store();
    const int level = StoredUpgradeLevel(store, w->weaponName);
    const WeaponManager* manager = WeaponManager::Instance();
    if (store.GetInt(keys::WeaponUnlocked(w->weaponName), 0) == 1 || (manager && manager->IndexOf(w) == 0))
    {
        // The first weapon of the list is always owned.
        w->Unlock(store);
    }
    else
    {
        w->unlocked = false;
    }
    w->ApplyUpgrade(level);

    SetText(_weaponNameText, w->weaponName);
    SetText(_currentDamageText, General(w->baseDamage));
    SetText(_currentFireRateText, General(static_cast<double>(w->baseFireRate)));
    SetText(_currentFireRangeText, General(static_cast<double>(w->baseRange)));
    if (platform::Image* icon = _icon.Get())
    {
        icon->SetSprite(w->sprite);
    }
    if (EX_IncrementalManager* upgrades = EX_IncrementalManager::Instance())
    {
        upgrades->LoadIncremental(price);
    }

    if (!w->unlocked)
    {
        SetActive(_upgradeIcons, false);
        SetActive(_midIcons, false);
        SetActive(_locked, true);
        SetText(_buyButtonText, "Unlock");
        SetText(_nextDamageText, "");
        SetText(_nextFireRateText, "");
        SetText(_nextFireRangeText, "");
        return;
    }
    SetActive(_locked, false);
    if (level < w->MaxUpgradeLevel())
    {
        const game::WeaponSO::Upgrade& next = w->upgrades[static_cast<size_t>(level + 1)];
        // A card that was locked a moment ago had its next-upgrade display put away; an owned weapon with an
        // upgrade to buy shows it again.
        SetActive(_upgradeIcons, true);
        SetActive(_midIcons, true);
        SetActive(_maxeedOut, false);
        SetActive(_curency, true);
        SetLabelActive(_costText, true);
        SetLabelActive(_buyButtonText, true);
        SetText(_buyButtonText, "Upgrade");
        SetText(_nextDamageText, General(next.newDamage));
        SetText(_nextFireRateText, General(static_cast<double>(next.newFireRate)));
        SetText(_nextFireRangeText, General(static_cast<double>(next.newRange)));
        return;
    }
    SetActive(_maxeedOut, true);
    SetActive(_upgradeIcons, false);
    SetActive(_midIcons, false);
    SetText(_nextDamageText, "");
    SetText(_nextFireRateText, "");
    SetText(_nextFireRangeText, "");
    SetLabelActive(_costText, false);
    SetLabelActive(_buyButtonText, false);
    SetActive(_disableButton, true);
    SetActive(_curency, false);
}

void GunButton::UpgradeWeaponSO()
{
    struct WeaponSO* w = _weaponSO;
    EX_IncrementalManager* upgrades = EX_IncrementalManager::Instance();
    if (!w || !upgrades)
    {
        return;
    }
    if (!EX_IncrementalManager::CanLevelUp(w->Incremental))
    {
        // The price record cannot count another purchase: the weapon must not change for nothing.
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    // The weapon's own keys, the selection and the price record's purchase are one step: stored apart, a crash
    // could own or upgrade a weapon that was never paid for, or take the money for nothing.
    platform::StoreTransaction purchase(store);
    if (w->unlocked)
    {
        const int level = StoredUpgradeLevel(store, w->weaponName);
        if (level >= w->MaxUpgradeLevel())
        {
            // Past the last row there is nothing to buy: taking the money would give the player nothing.
            return;
        }
        store.SetInt(keys::WeaponUpgradeLevel(w->weaponName), level + 1);
        Bind();
        upgrades->BuyIncremental(w->Incremental);
        return;
    }
    w->Unlock(store);
    Bind();
    if (WeaponManager* manager = WeaponManager::Instance())
    {
        manager->SetCurrentWeaponSO(w);
    }
    upgrades->BuyIncremental(w->Incremental);
    SelectWeapon();
}

void GunButton::SelectWeapon()
{
    if (!_weaponSO || !_weaponSO->unlocked || IsSelected())
    {
        return;
    }
    if (platform::GameObject* parent = Object().Parent())
    {
        for (platform::GameObject* sibling : parent->Children())
        {
            if (GunButton* card = sibling->GetComponent<GunButton>())
            {
                card->DeselecctWeapon();
            }
        }
    }
    else
    {
        DeselecctWeapon();
    }
    SetActive(_selected, true);
    const WeaponManager* manager = WeaponManager::Instance();
    const int index = manager ? manager->IndexOf(_weaponSO) : -1;
    if (index >= 0)
    {
        GetWorld().Store().SetInt(keys::SelectedWeapon, index);
    }
}

void GunButton::DeselecctWeapon() { SetActive(_selected, false); }

} // namespace game
