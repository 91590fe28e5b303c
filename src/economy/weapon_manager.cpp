/*
 * Keeps one weapon list and the stored selection alive across scenes. OnCreated settles which copy
 * survives, and LoadList fills the list with pointers to weapons owned by WeaponLibrary. Selection
 * is stored as an index, so reordering the list changes which weapon a saved index means.
 */
#include "economy/weapon_manager.h"

#include "economy/weapon_so.h"
#include "framework/save_keys.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

namespace game
{

void WeaponManager::OnCreated()
{
    WeaponManager* existing = _instance.Get();
    // A manager already being destroyed does not count, so a new copy can take its place.
    if (existing && existing != this && !existing->IsDestroying())
    {
        // The return matters: the spare copy must not replace _instance or load a list.
        GetWorld().Destroy(Object());
        return;
    }
    _instance = Self<WeaponManager>();
    GetWorld().MarkPersistent(Object());
    LoadList();
}

void WeaponManager::LoadList()
{
    std::string path = weaponsFile;
    // "data/weapons.json" becomes the assets folder plus "/data/weapons.json". Without the
    // SceneFiles service the path is used as given.
    if (!path.empty() && path.front() != '/')
    {
        if (const platform::SceneFiles* files = GetWorld().GetService<platform::SceneFiles>())
        {
            path = files->AssetsDir() + "/" + path;
        }
    }
    WeaponLibrary& library = WeaponLibrary::Instance();
    const auto& weapons = library.Load(path);
    platform::Trace& trace = GetWorld().GetTrace();
    // Errors are kept with the cached file, so they are logged again each time a manager loads it.
    for (const std::string& e : library.Errors(path))
    {
        trace.Log(e);
    }
    _weaponSOList.clear();
    if (_weaponNames.empty())
    {
        for (const auto& w : weapons)
        {
            _weaponSOList.push_back(w.get());
        }
    }
    // Walks the names, not the file, so the list follows shop order. With an empty name list this
    // loop does nothing.
    for (const std::string& name : _weaponNames)
    {
        WeaponSO* found = nullptr;
        for (const auto& w : weapons)
        {
            if (w->weaponName == name)
            {
                found = w.get();
            }
        }
        if (found)
        {
            _weaponSOList.push_back(found);
        }
        else
        {
            trace.Log(Object().Path() + ": WeaponManager lists the weapon '" + name + "', which " + path +
                      " does not hold; it is left out");
        }
    }
}

void WeaponManager::OnAppQuit()
{
    // A spare copy awaiting destruction does not write to the store.
    if (_instance.Get() == this)
    {
        GetWorld().Store().SetInt(keys::AppQuit, 0);
    }
}

int WeaponManager::IndexOf(const WeaponSO* w) const
{
    for (size_t i = 0; i < _weaponSOList.size(); ++i)
    {
        if (_weaponSOList[i] == w)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool WeaponManager::IsOwned(const WeaponSO* w) const
{
    const int index = IndexOf(w);
    // Index 0 needs no stored flag; -1, a weapon outside the list, fails both tests.
    return index == 0 || (index > 0 && GetWorld().Store().GetInt(keys::WeaponUnlocked(w->weaponName), 0) == 1);
}

int WeaponManager::SelectedIndex() const
{
    if (_weaponSOList.empty())
    {
        return -1;
    }
    const int stored = GetWorld().Store().GetInt(keys::SelectedWeapon, 0);
    // An index from the store is checked before use: a list shortened since, or a stray value, reads weapon 0, and
    // so does a weapon not bought, which must never reach the player's hands.
    const bool inRange = stored >= 0 && stored < static_cast<int>(_weaponSOList.size());
    return inRange && IsOwned(_weaponSOList[static_cast<size_t>(stored)]) ? stored : 0;
}

WeaponSO* WeaponManager::CurrentWeaponSO()
{
    const int index = SelectedIndex();
    // Recomputed from the store on each call, so a selection stored elsewhere is picked up.
    _currentWeaponSO = index < 0 ? nullptr : _weaponSOList[static_cast<size_t>(index)];
    return _currentWeaponSO;
}

void WeaponManager::SetCurrentWeaponSO(WeaponSO* w)
{
    // Ownership is not tested here; SelectedIndex applies that rule when the value is read back.
    const int index = IndexOf(w);
    if (index < 0)
    {
        return;
    }
    _currentWeaponSO = w;
    GetWorld().Store().SetInt(keys::SelectedWeapon, index);
}

} // namespace game
