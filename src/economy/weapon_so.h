#pragma once

#include "economy/incremental.h"
#include "platform/ui/sprites.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class KeyValueStore;
}

namespace game
{

/// One weapon, as the designers describe it in the weapons data file. The base values and `unlocked` change at
/// run time; they live in memory until the application ends and are rebuilt from the store whenever the gun
/// shop's cards are built.
struct WeaponSO
{
    /// The values at one upgrade level: row i of `upgrades` is level i, row 0 the weapon before any upgrade.
    struct Upgrade
    {
        int newDamage = 0;
        float newFireRate = 0;
        float newRange = 0;
    };

    std::string weaponName;
    /// The card's picture: a built-in sprite name, and the sprite it names.
    std::string weaponSprite;
    platform::Sprite sprite = platform::Sprite::None;
    int baseDamage = 0;
    /// Shots per second.
    float baseFireRate = 0;
    float baseRange = 0;
    std::vector<Upgrade> upgrades;
    /// The weapon's price record; its ID is the weapon's name, its buttons are the card's.
    ::game::Incremental Incremental;
    bool unlocked = false;

    /// Copies row `level` into the base values; a level outside the rows changes nothing.
    void ApplyUpgrade(int level);
    /// Owns the weapon from now on: `unlocked` and the stored weaponName + "_unlocked" = 1.
    void Unlock(platform::KeyValueStore& store);
    /// The highest upgrade level (row count − 1).
    int MaxUpgradeLevel() const { return static_cast<int>(upgrades.size()) - 1; }
};

/// Reads a weapons data file: {"weapons": [{"weaponName", "weaponSprite", "baseDamage", "baseFireRate",
/// "baseRange", "upgrades": [{"newDamage", "newFireRate", "newRange"}, ...], "Incremental": {"baseCost",
/// "increment", "expoRatio", "maxLevel"}}, ...]}. Every problem is one message naming the file, the weapon and
/// the field; a weapon with a problem is left out and the others are kept.
bool ParseWeapons(std::string_view text, std::string_view fileName, std::vector<WeaponSO>& out,
                  std::vector<std::string>& errors);

/// The weapon assets of the application: each data file is read and checked once, on first use, and its
/// weapons then live until the application ends (run-time changes included), as data assets do.
class WeaponLibrary
{
public:
    /// The application's one library; main thread only.
    static WeaponLibrary& Instance();

    /// The weapons of the file at `path`, loading it on first use; empty when it could not be read. The messages
    /// of that first load stay in Errors(path).
    const std::vector<std::unique_ptr<WeaponSO>>& Load(const std::string& path);
    /// The messages of the first load of `path`; empty for a clean or unknown file.
    const std::vector<std::string>& Errors(const std::string& path) const;
    /// Forgets every file (tests: a new application).
    void Clear();

private:
    struct File
    {
        std::string path;
        std::vector<std::unique_ptr<WeaponSO>> weapons;
        std::vector<std::string> errors;
    };
    std::vector<std::unique_ptr<File>> _files;
};

} // namespace game
