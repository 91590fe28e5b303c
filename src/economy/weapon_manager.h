#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string>
#include <vector>

namespace game
{

struct WeaponSO;

/// The single holder of the weapon list and the selection; it survives scene loads, and a later copy in another
/// scene removes itself. Put it on a root object of its own: surviving a load keeps its whole root alive.
class WeaponManager : public platform::Component
{
public:
    // Designer fields.
    /// The weapons data file, relative to the assets folder (or an absolute path).
    std::string weaponsFile = "data/weapons.json";
    /// The weapons of the list by name, in shop order (scene field "_weaponSOList"); empty takes every weapon of
    /// the file in file order.
    std::vector<std::string> _weaponNames;

    /// The manager that survives, or null before one is made.
    static WeaponManager* Instance() { return _instance.Get(); }

    /// Removes this copy's object when a manager already survives; else becomes it, survives loads and reads
    /// the weapons file.
    void OnCreated() override;
    /// Stores "appQuit" = 0, so the next start plays the opening camera move again.
    void OnAppQuit() override;

    /// The weapons in shop order; they live until the application ends.
    const std::vector<WeaponSO*>& weaponSOList() const { return _weaponSOList; }
    /// The weapon at the stored "SelectedWeapon" (default 0). A stored index outside the list, or naming a weapon
    /// the player does not own, reads the first weapon, which is always owned; null only when the list is empty.
    WeaponSO* CurrentWeaponSO();
    /// The index of the weapon the stored "SelectedWeapon" may select: the stored one when it is in the list and
    /// owned, else 0. The stored value itself is left as it is. -1 for an empty list.
    int SelectedIndex() const;
    /// True for a weapon of the list the player owns: the first one always, the others once stored as unlocked.
    bool IsOwned(const WeaponSO* w) const;
    /// Selects `w` and stores its index; a weapon that is not in the list changes nothing.
    void SetCurrentWeaponSO(WeaponSO* w);
    /// The index of `w` in the list, or -1.
    int IndexOf(const WeaponSO* w) const;

private:
    void LoadList();

    std::vector<WeaponSO*> _weaponSOList;
    WeaponSO* _currentWeaponSO = nullptr;
    static inline platform::Handle<WeaponManager> _instance;
};

} // namespace game
