/*
 * Reads the weapons file into WeaponSO records and caches them by path. WeaponLibrary::Load reads
 * the text, ParseWeapons walks the list, and ParseOne checks each entry with a Reader that gathers
 * messages instead of stopping at the first. An entry with any problem is left out while the
 * others are kept. The library owns the finished weapons, and callers hold plain pointers into it
 * until Clear.
 */
#include "economy/weapon_so.h"

#include "framework/save_keys.h"
#include "platform/core/data_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"

#include <cmath>
#include <fmt/format.h>

namespace game
{

void WeaponSO::ApplyUpgrade(int level)
{
    // Levels are row numbers from 0. With three rows, 0 to 2 apply and 3 or -1 leaves the current
    // values alone.
    if (level < 0 || level >= static_cast<int>(upgrades.size()))
    {
        return;
    }
    const Upgrade& row = upgrades[static_cast<size_t>(level)];
    baseDamage = row.newDamage;
    baseFireRate = row.newFireRate;
    baseRange = row.newRange;
}

void WeaponSO::Unlock(platform::KeyValueStore& store)
{
    // Sets the flag in memory and the stored one together. WeaponManager::IsOwned reads the store,
    // so the second write is what makes the weapon selectable.
    unlocked = true;
    store.SetInt(keys::WeaponUnlocked(weaponName), 1);
}

namespace
{

/// Reads the named members of one JSON object, collecting a message for each problem.
class Reader
{
public:
    // Keeps a view of the file name and a reference to the error list, so both must outlive the
    // Reader. The weapon name is its own copy.
    Reader(std::string_view file, std::string weapon, std::vector<std::string>& errors)
        : _file(file), _weapon(std::move(weapon)), _errors(errors)
    {
    }

    void Fail(std::string_view field, std::string_view what)
    {
        _errors.push_back(fmt::format("{}: weapon '{}', field '{}': {}", _file, _weapon, field, what));
        // Once false it stays false, so one failed field rejects the weapon even if later fields
        // are fine.
        _ok = false;
    }
    bool Ok() const { return _ok; }

    /// A finite number at least `min`; absent leaves `out` alone unless `required`.
    template <class T>
    void Number(const platform::SceneValue& obj, std::string_view key, std::string_view path, T& out, double min,
                bool required)
    {
        if (!obj.Has(key))
        {
            if (required)
            {
                Fail(path, "missing");
            }
            return;
        }
        const platform::SceneValue v = obj.Get(key);
        // Refuses infinities and NaN as well as other types; NaN would otherwise slip past the
        // minimum test below, since comparisons with it are false.
        if (!v.IsNumber() || !std::isfinite(v.AsNumber()))
        {
            Fail(path, fmt::format("expected a number, found {}", v.Dump()));
            return;
        }
        const double d = v.AsNumber();
        if constexpr (std::is_integral_v<T>)
        {
            // For whole-number targets 3.0 passes and 2.5 fails. The limit of one billion keeps
            // the value within a 32-bit int, because converting a double that does not fit is
            // undefined.
            if (d != std::floor(d) || d > 1e9 || d < -1e9)
            {
                Fail(path, fmt::format("expected a whole number, found {}", v.Dump()));
                return;
            }
        }
        if (d < min)
        {
            Fail(path, fmt::format("must be at least {}, found {}", min, v.Dump()));
            return;
        }
        // Reached only when every check has passed, so a rejected value leaves the default in
        // `out`.
        out = static_cast<T>(d);
    }

    // Reports keys outside the known list, which catches a misspelt optional field that Number
    // would just treat as absent.
    void OnlyKeys(const platform::SceneValue& obj, std::string_view path, std::initializer_list<std::string_view> known)
    {
        for (const std::string& k : obj.Keys())
        {
            bool found = false;
            for (std::string_view n : known)
            {
                found = found || n == k;
            }
            if (!found)
            {
                // At the top level `path` is empty, so the unknown key itself is named as the
                // field.
                Fail(path.empty() ? std::string_view(k) : path, fmt::format("unknown field '{}'", k));
            }
        }
    }

private:
    std::string_view _file;
    std::string _weapon;
    std::vector<std::string>& _errors;
    bool _ok = true;
};

// Returns early only while there is no usable name, since Reader messages need one. After that it
// carries on through the whole entry, so one run reports as many problems as it can.
bool ParseOne(const platform::SceneValue& w, size_t index, std::string_view file, WeaponSO& out,
              std::vector<std::string>& errors)
{
    if (!w.IsObject())
    {
        errors.push_back(fmt::format("{}: weapons[{}]: expected an object, found {}", file, index, w.Dump()));
        return false;
    }
    const platform::SceneValue name = w.Get("weaponName");
    if (!name.IsString() || name.AsString().empty())
    {
        errors.push_back(fmt::format("{}: weapons[{}], field 'weaponName': expected a non-empty text, found {}", file,
                                     index, name.Dump()));
        return false;
    }
    out.weaponName = name.AsString();
    Reader r(file, out.weaponName, errors);
    r.OnlyKeys(w, "",
               {"weaponName", "weaponSprite", "baseDamage", "baseFireRate", "baseRange", "upgrades", "Incremental"});

    if (w.Has("weaponSprite"))
    {
        if (!w.Get("weaponSprite").IsString())
        {
            r.Fail("weaponSprite", fmt::format("expected a sprite name, found {}", w.Get("weaponSprite").Dump()));
        }
        out.weaponSprite = w.Get("weaponSprite").AsString();
        bool known = false;
        for (const auto& [spriteName, sprite] : platform::EnumNames<platform::Sprite>::names)
        {
            // Compares with the registered sprite names, which is why ParseWeapons registers them
            // before any entry is parsed.
            if (spriteName == out.weaponSprite)
            {
                out.sprite = sprite;
                known = true;
            }
        }
        if (!known)
        {
            r.Fail("weaponSprite", fmt::format("no built-in sprite is called '{}'", out.weaponSprite));
        }
    }
    // The three base values are optional but still checked. For a weapon with upgrade rows they
    // are then overwritten by row 0.
    r.Number(w, "baseDamage", "baseDamage", out.baseDamage, 0, false);
    r.Number(w, "baseFireRate", "baseFireRate", out.baseFireRate, 0, false);
    r.Number(w, "baseRange", "baseRange", out.baseRange, 0, false);

    const platform::SceneValue rows = w.Get("upgrades");
    if (!rows.IsArray() || rows.Size() == 0)
    {
        // Row 0 is the weapon itself: a weapon without rows has no values to show or fire with.
        r.Fail("upgrades", fmt::format("expected a list of at least one row, found {}", rows.Dump()));
    }
    else
    {
        // Sized up front so that row i of the file lands in upgrades[i], even when an earlier row
        // is faulty.
        out.upgrades.resize(rows.Size());
        for (size_t i = 0; i < rows.Size(); ++i)
        {
            const platform::SceneValue row = rows.At(i);
            const std::string path = fmt::format("upgrades[{}]", i);
            if (!row.IsObject())
            {
                r.Fail(path, fmt::format("expected an object, found {}", row.Dump()));
                // Skips to the next row so its problems are reported too; the weapon is already
                // marked as failed.
                continue;
            }
            r.OnlyKeys(row, path, {"newDamage", "newFireRate", "newRange"});
            // The joined path, such as "upgrades[2].newDamage", is a temporary that lives until
            // the call ends, long enough for Number's view of it. Each of the three row values is
            // required.
            r.Number(row, "newDamage", path + ".newDamage", out.upgrades[i].newDamage, 0, true);
            r.Number(row, "newFireRate", path + ".newFireRate", out.upgrades[i].newFireRate, 0, true);
            r.Number(row, "newRange", path + ".newRange", out.upgrades[i].newRange, 0, true);
        }
    }

    const platform::SceneValue price = w.Get("Incremental");
    if (!price.IsObject())
    {
        r.Fail("Incremental", fmt::format("expected the price record, found {}", price.Dump()));
    }
    else
    {
        r.OnlyKeys(price, "Incremental", {"baseCost", "increment", "expoRatio", "maxLevel"});
        r.Number(price, "baseCost", "Incremental.baseCost", out.Incremental.baseCost, 0, true);
        r.Number(price, "increment", "Incremental.increment", out.Incremental.increment, 0, false);
        r.Number(price, "expoRatio", "Incremental.expoRatio", out.Incremental.expoRatio, 0, false);
        r.Number(price, "maxLevel", "Incremental.maxLevel", out.Incremental.maxLevel, 0, false);
    }
    // The price record takes the weapon's name as its ID, and its current cost starts at the base
    // cost; neither is accepted as a key from the file.
    out.Incremental.ID = out.weaponName;
    out.Incremental.currentCost = out.Incremental.baseCost;
    // Row 0 is what the weapon starts with, whatever the base fields say.
    out.ApplyUpgrade(0);
    return r.Ok();
}

} // namespace

bool ParseWeapons(std::string_view text, std::string_view fileName, std::vector<WeaponSO>& out,
                  std::vector<std::string>& errors)
{
    // The caller may pass a list that already holds messages. Comparing with this count at the end
    // makes the result depend only on this call.
    const size_t before = errors.size();
    // The sprite names are the UI's; registering them again is harmless and makes the check work in any order.
    platform::RegisterSpriteNames();
    platform::DataFile file;
    if (!file.Parse(text, fileName))
    {
        errors.push_back(file.Error());
        return false;
    }
    const platform::SceneValue root = file.Root();
    const platform::SceneValue list = root.Get("weapons");
    // Checks the root as well as the list, so a file whose top level is an array is refused.
    if (!root.IsObject() || !list.IsArray())
    {
        errors.push_back(fmt::format("{}: expected {{\"weapons\": [...]}}", fileName));
        return false;
    }
    for (size_t i = 0; i < list.Size(); ++i)
    {
        WeaponSO w;
        if (!ParseOne(list.At(i), i, fileName, w, errors))
        {
            // A faulty entry does not stop the loop. The function can therefore return false and
            // still have added good weapons to `out`.
            continue;
        }
        bool duplicate = false;
        // Also compares with weapons that were in `out` before the call, so names stay unique
        // across several calls on one list.
        for (const WeaponSO& o : out)
        {
            duplicate = duplicate || o.weaponName == w.weaponName;
        }
        if (duplicate)
        {
            // Two weapons of one name would share their stored keys and their price.
            errors.push_back(
                fmt::format("{}: weapon '{}' is listed twice; the second is left out", fileName, w.weaponName));
            continue;
        }
        out.push_back(std::move(w));
    }
    return errors.size() == before;
}

WeaponLibrary& WeaponLibrary::Instance()
{
    static WeaponLibrary library;
    return library;
}

const std::vector<std::unique_ptr<WeaponSO>>& WeaponLibrary::Load(const std::string& path)
{
    // The cache key is the exact path text, so two spellings of one location are loaded
    // separately.
    for (const auto& f : _files)
    {
        if (f->path == path)
        {
            return f->weapons;
        }
    }
    auto file = std::make_unique<File>();
    file->path = path;
    std::string text;
    if (!platform::ReadTextFile(path, text))
    {
        // A file that cannot be read is cached too, with no weapons and this message, and is not
        // tried again until Clear.
        file->errors.push_back(fmt::format("{}: cannot be read", path));
    }
    else
    {
        std::vector<WeaponSO> weapons;
        ParseWeapons(text, path, weapons, file->errors);
        for (WeaponSO& w : weapons)
        {
            // Each weapon gets its own heap object, so the pointers handed out stay valid when the
            // vector grows.
            file->weapons.push_back(std::make_unique<WeaponSO>(std::move(w)));
        }
    }
    _files.push_back(std::move(file));
    // The reference stays good when more files are loaded, because _files holds pointers and the
    // File objects do not move.
    return _files.back()->weapons;
}

const std::vector<std::string>& WeaponLibrary::Errors(const std::string& path) const
{
    // Static so that a reference to it can be returned. A path not loaded yet gives this empty
    // list, so call Load first.
    static const std::vector<std::string> none;
    for (const auto& f : _files)
    {
        if (f->path == path)
        {
            return f->errors;
        }
    }
    return none;
}

// Destroys the cached weapons, which leaves pointers and references from Load dangling; a manager
// must rebuild its list afterwards.
void WeaponLibrary::Clear() { _files.clear(); }

} // namespace game
