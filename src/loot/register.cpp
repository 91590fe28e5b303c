/*
 * Describes the loot components to the platform's registry, so that data can name them, fill their
 * fields and call their operations. RegisterComponents is the way in: it hands the same registry
 * to RegisterRewards and RegisterChests, then adds the ore, DNA and other pickup types itself.
 * Enumeration names go in before the component whose field uses them. The load checks share one
 * pattern: report the bad value through the LoadContext, then overwrite it with a usable one.
 */
#include "loot/register.h"

#include "loot/chain_chest.h"
#include "loot/chest_controller.h"
#include "loot/dna_controller.h"
#include "loot/equipmentcontroller.h"
#include "loot/ore.h"
#include "loot/ore_deposit.h"
#include "loot/pickups.h"
#include "platform/core/registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <fmt/format.h>

namespace loot
{

namespace
{

/// Enumeration fields read from numbers take any number: a type outside the three is reported and read as Ore1.
void CheckOreType(game::OreType& type, platform::LoadContext& ctx, const char* field)
{
    // The raw number is tested because an enumeration field can hold a number that has no name.
    // The bounds given in the message are 0 to 2, so 2 passes untouched, while 3 or -1 is reported
    // and replaced.
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= game::kOreTypeCount)
    {
        // ctx.field is borrowed for the length of the Fail call. The old name is kept as a copy,
        // since the next line overwrites it, and is put back so that later reports don't carry
        // this field's name.
        const std::string at = ctx.field;
        ctx.field = field;
        ctx.Fail(fmt::format("an ore type is Ore1, Ore2 or Ore3 (0..2), found {}", index));
        ctx.field = at;
        type = game::OreType::Ore1;
    }
}

void RegisterRewards(platform::Registry& r)
{
    using namespace game;
    platform::RegisterEnum<BossRewards>({{"Jetpack", BossRewards::Jetpack}, {"Laser", BossRewards::Laser}});
    r.Register<Equipmentcontroller>("Equipmentcontroller")
        .Field("rewardParnet", &Equipmentcontroller::rewardParnet)
        .Field("_bossRewards", &Equipmentcontroller::_bossRewards)
        .Validate(
            [](Equipmentcontroller& item, platform::LoadContext& ctx)
            {
                // The message spells out the field name itself, so ctx.field is left alone here,
                // unlike in CheckOreType.
                const int index = static_cast<int>(item._bossRewards);
                if (index < 0 || index >= kBossRewardCount)
                {
                    ctx.Fail(fmt::format("_bossRewards: a reward is Jetpack or Laser (0..1), found {}", index));
                    item._bossRewards = BossRewards::Jetpack;
                }
            });
}

void RegisterChests(platform::Registry& r)
{
    using namespace game;
    platform::RegisterEnum<ChestType>(
        {{"White", ChestType::White}, {"Blue", ChestType::Blue}, {"Red", ChestType::Red}});
    using C = ChestController;
    r.Register<C>("ChestController")
        .Field("_id", &C::_id)
        .Field("_chestType", &C::_chestType)
        .Field("_lid", &C::_lid)
        .Field("_fillBar", &C::_fillBar)
        .Field("_lockedChestIcon", &C::_lockedChestIcon)
        .Field("_unlockedChestIcon", &C::_unlockedChestIcon)
        .Field("_oreTemplate", &C::_oreTemplate)
        .Field("_dnaTemplate3d", &C::_dnaTemplate3d)
        .Field("_fuelTemplate", &C::_fuelTemplate)
        .Field("_keyTemplate", &C::_keyTemplate)
        .Field("_giveOre", &C::_giveOre)
        .Validate(
            [](C& chest, platform::LoadContext& ctx)
            {
                const int index = static_cast<int>(chest._chestType);
                if (index < 0 || index >= kChestTypeCount)
                {
                    ctx.Fail(fmt::format("_chestType: a chest is White, Blue or Red (0..2), found {}", index));
                    // A loaded 5 is reported and ends as White, so the type is back within the
                    // named range when the check returns.
                    chest._chestType = ChestType::White;
                }
            })
        .Op("Die", &C::Die);

    r.Register<ChainChest>("ChainChest")
        .Field("_text", &ChainChest::_text)
        .Field("_maxKey", &ChainChest::_maxKey)
        .Op("IncreaseKey", &ChainChest::IncreaseKey);
}

} // namespace

void RegisterComponents()
{
    using namespace game;
    platform::Registry& r = platform::Registry::Instance();
    RegisterRewards(r);
    RegisterChests(r);

    // Both OreDeposit and Ore have a field of this enumeration, so its names are added once, ahead
    // of the two.
    platform::RegisterEnum<OreType>({{"Ore1", OreType::Ore1}, {"Ore2", OreType::Ore2}, {"Ore3", OreType::Ore3}});

    r.Register<OreDeposit>("OreDeposit")
        .Field("_oreType", &OreDeposit::_oreType)
        .Field("_oreParent", &OreDeposit::_oreParent)
        .Field("_oreTemplate", &OreDeposit::_oreTemplate)
        .Field("_healthBar", &OreDeposit::_healthBar)
        .Field("_oreWall", &OreDeposit::_oreWall)
        .Field("_laserRequired", &OreDeposit::_laserRequired)
        .Validate([](OreDeposit& d, platform::LoadContext& ctx)
                  { CheckOreType(d._oreType, ctx, "OreDeposit._oreType"); })
        .Op("ShowHealthBar", &OreDeposit::ShowHealthBar)
        .Op("HideHealthBar", &OreDeposit::HideHealthBar)
        .Op("ShowLaserRequire", &OreDeposit::ShowLaserRequire)
        .Op("HideLaserRequire", &OreDeposit::HideLaserRequire)
        .Op("Hit", &OreDeposit::Hit)
        .Op("Selected", &OreDeposit::Selected)
        .Op("Deselected", &OreDeposit::Deselected);

    // Registered by name alone, with no loadable fields or named operations, as are Key and Fuel
    // below.
    r.Register<OrePlayerCollider>("OrePlayerCollider");

    r.Register<Ore>("Ore")
        .Field("_oreParent", &Ore::_oreParent)
        .Field("_value", &Ore::_value)
        .Field("_oreType", &Ore::_oreType)
        .Validate([](Ore& o, platform::LoadContext& ctx) { CheckOreType(o._oreType, ctx, "Ore._oreType"); })
        .Op("SetValue", &Ore::SetValue);

    // NaN compares false with everything, so the check below needs isfinite as well as the sign
    // test. An amount of 0 is accepted; -5, NaN and infinity are reported and become 1.
    r.Register<Dna3dController>("Dna3dController")
        .Field("_value", &Dna3dController::_value)
        .Validate(
            [](Dna3dController& d, platform::LoadContext& ctx)
            {
                // Loot never takes DNA away: a value below zero or out of the float range would.
                if (!std::isfinite(d._value) || d._value < 0)
                {
                    // The same borrowing of ctx.field as in CheckOreType: set for the report, then
                    // restored.
                    const std::string at = ctx.field;
                    ctx.field = "Dna3dController._value";
                    ctx.Fail(
                        fmt::format("the DNA a pickup credits is a finite amount of 0 or more, found {}", d._value));
                    ctx.field = at;
                    d._value = 1;
                }
            })
        .Op("SetValue", &Dna3dController::SetValue);
    r.Register<Key>("Key");
    r.Register<Fuel>("Fuel");

    r.Register<DnaController>("DnaController")
        .Field("_background", &DnaController::_background)
        .Op("GoToDna", &DnaController::GoToDna);
}

} // namespace loot
