/*
 * Binds text names to the data members and methods of the economy's types, so that scene data can
 * refer to them by name. RegisterComponents fetches the shared Registry and passes it to five
 * helpers, which chain Field, Op and Validate calls onto Register. Field pairs a name with a
 * member pointer, Op pairs one with a method, and Validate attaches a check that reports through a
 * LoadContext. The strings are independent of the C++ identifiers: renaming a member leaves its
 * string unchanged, while changing a string cuts off data that uses it.
 */
#include "economy/register.h"

#include "economy/collect_currency.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/gun_button.h"
#include "economy/incremental_manager.h"
#include "economy/player_outfit_controller.h"
#include "economy/player_stat_manager.h"
#include "economy/reward_open_controller.h"
#include "economy/sell_station.h"
#include "economy/shop_stations.h"
#include "economy/station_trigger.h"
#include "economy/tutorial_manager.h"
#include "economy/weapon_manager.h"
#include "economy/weapon_ui_manager.h"
#include "platform/core/curve.h"
#include "platform/core/registry.h"
#include "platform/ui/graphics.h"

#include <fmt/format.h>

namespace game
{

// Describes a plain struct rather than a component, so it goes through the free function
// RegisterStruct and needs no Registry argument. The price record in the weapons file does not
// pass through this table: ParseOne reads it with its own list of keys, so a field added here is
// not accepted there until that list grows too.
void RegisterIncrementalFields()
{
    platform::RegisterStruct<Incremental>()
        .Field("ID", &Incremental::ID)
        .Field("level", &Incremental::level)
        .Field("baseCost", &Incremental::baseCost)
        .Field("currentCost", &Incremental::currentCost)
        .Field("expoRatio", &Incremental::expoRatio)
        .Field("increment", &Incremental::increment)
        .Field("EnabledBtn", &Incremental::EnabledBtn)
        .Field("DisableBtn", &Incremental::DisableBtn)
        .Field("RwBtn", &Incremental::RwBtn)
        .Field("LevelText", &Incremental::LevelText)
        .Field("CostText", &Incremental::CostText)
        .Field("propertyText", &Incremental::propertyText)
        .Field("IncreaseAmount", &Incremental::IncreaseAmount)
        .Field("hasEvolve", &Incremental::hasEvolve)
        .Field("evolveRate", &Incremental::evolveRate)
        .Field("lockIcon", &Incremental::lockIcon)
        .Field("canBuy", &Incremental::canBuy)
        .Field("maxLevel", &Incremental::maxLevel);
}

} // namespace game

namespace economy
{

namespace
{

using namespace game;

// Takes the registry by reference from RegisterComponents and adds two components that expose
// fields but no ops, so they are set by data and not called by name.
void RegisterTuning(platform::Registry& r)
{
    r.Register<DPManager>("DPManager")
        .Field("BaseDamage", &DPManager::BaseDamage)
        .Field("BaseFireRate", &DPManager::BaseFireRate)
        .Field("BaseRange", &DPManager::BaseRange)
        .Field("baseOxyGen", &DPManager::baseOxyGen)
        .Field("baseOxyGenIncreaseAmount", &DPManager::baseOxyGenIncreaseAmount)
        .Field("baseSpeed", &DPManager::baseSpeed)
        .Field("baseSpeedIncreaseAmount", &DPManager::baseSpeedIncreaseAmount)
        .Field("baseIncome", &DPManager::baseIncome)
        .Field("baseIncomeIncreaseAmount", &DPManager::baseIncomeIncreaseAmount)
        .Field("baseArmor", &DPManager::baseArmor)
        .Field("baseArmorIncreaseAmount", &DPManager::baseArmorIncreaseAmount)
        .Field("baseLaserDamage", &DPManager::baseLaserDamage)
        .Field("baseLaserDamageIncreaseAmount", &DPManager::baseLaserDamageIncreaseAmount)
        .Field("baseJetpackLevel", &DPManager::baseJetpackLevel)
        .Field("baseJetpackLevelIncreaseAmount", &DPManager::baseJetpackLevelIncreaseAmount)
        .Field("LockedGateMultiplier", &DPManager::LockedGateMultiplier)
        .Field("GateEarnMultiplier", &DPManager::GateEarnMultiplier)
        .Field("GateMaxEarn", &DPManager::GateMaxEarn)
        .Field("FinishWallDistance", &DPManager::FinishWallDistance)
        .Field("Levels", &DPManager::Levels)
        .Field("LevelEndWallHealths", &DPManager::LevelEndWallHealths)
        .Field("noThanksTimer", &DPManager::noThanksTimer)
        .Field("ShowAds", &DPManager::ShowAds);

    // The three Weapon_ fields are bound next to the curves and gate values, one for each of
    // damage, fire rate and range. A new stat of this kind needs its own line here before data can
    // set it.
    r.Register<PlayerStatManager>("PlayerStatManager")
        .Field("DamageCurve", &PlayerStatManager::DamageCurve)
        .Field("GateDamageValue", &PlayerStatManager::GateDamageValue)
        .Field("FireRateCurve", &PlayerStatManager::FireRateCurve)
        .Field("GateFireRateValue", &PlayerStatManager::GateFireRateValue)
        .Field("BulletRangeCurve", &PlayerStatManager::BulletRangeCurve)
        .Field("GateRangeValue", &PlayerStatManager::GateRangeValue)
        .Field("Weapon_FireRateStats", &PlayerStatManager::Weapon_FireRateStats)
        .Field("Weapon_RangeStats", &PlayerStatManager::Weapon_RangeStats)
        .Field("Weapon_DamageStats", &PlayerStatManager::Weapon_DamageStats);
}

void RegisterLedger(platform::Registry& r)
{
    using L = EX_CurrencyManager;
    // The cast on CloseCurrency picks the form that takes no arguments and returns nothing, since
    // a bare member pointer cannot choose between overloads. ConvertDnaToMoney and
    // ConvertGemToMoney have no op here; SellStation calls them directly in C++.
    r.Register<L>("EX_CurrencyManager")
        .Field("IsInGame", &L::IsInGame)
        .Field("MoneyText", &L::MoneyText)
        .Field("DnaText", &L::DnaText)
        .Field("GemText", &L::GemText)
        .Field("FuelText", &L::FuelText)
        .Field("KeyText", &L::KeyText)
        .Field("MoneyIcon", &L::MoneyIcon)
        .Field("DnaIcon", &L::DnaIcon)
        .Field("GemIcon", &L::GemIcon)
        .Field("FuelIcon", &L::FuelIcon)
        .Field("KeyIcon", &L::KeyIcon)
        .Field("collectoCurrency", &L::collectoCurrency)
        .Op("ShowCurrency", &L::ShowCurrency)
        .Op("CloseCurrency", static_cast<void (L::*)()>(&L::CloseCurrency))
        .Op("SpendMoney", &L::SpendMoney)
        .Op("EarnInGameMoney", &L::EarnInGameMoney)
        .Op("EarnDna", &L::EarnDna)
        .Op("EarnGem", &L::EarnGem)
        .Op("EarnFuel", &L::EarnFuel)
        .Op("EarnKey", &L::EarnKey);

    // Registered by name alone: it has no field for data to set and no op to call.
    r.Register<CollectCurrency>("CollectCurrency");
}

void RegisterUpgrades(platform::Registry& r)
{
    // The struct's field table is put in place before the manager that works with incrementals is
    // registered. Keep this call first when adding to the function.
    RegisterIncrementalFields();
    using M = EX_IncrementalManager;
    // BuyIncremental is cast to the form taking a const std::string reference, so the op is bound
    // to that signature. If the parameter type changes in the class, the cast stops compiling
    // instead of silently binding another overload.
    r.Register<M>("EX_IncrementalManager")
        .Field("IncrementalButtons", &M::IncrementalButtons)
        .Field("IncrementalList", &M::IncrementalList)
        .Field("EnabledCostTextColor", &M::EnabledCostTextColor)
        .Field("DisabledCostTextColor", &M::DisabledCostTextColor)
        .Op("LoadIncrementals", &M::LoadIncrementals)
        .Op("SetIncrementalButtons", &M::SetIncrementalButtons)
        .Op("BuyIncremental", static_cast<void (M::*)(const std::string&)>(&M::BuyIncremental))
        .Op("BuyIncrementalRW", &M::BuyIncrementalRW)
        .Op("DisabledHaptic", &M::DisabledHaptic)
        .Op("ShowIncrementalButtons", &M::ShowIncrementalButtons)
        .Op("CloseIncrementalButtons", &M::CloseIncrementalButtons);
}

void RegisterWeapons(platform::Registry& r)
{
    // The scene name "_weaponSOList" is bound to _weaponNames, not to the private pointer list
    // that bears the same name in the class. Data therefore supplies weapon names as text, and
    // LoadList later turns each name it finds into a WeaponSO pointer.
    r.Register<WeaponManager>("WeaponManager")
        .Field("weaponsFile", &WeaponManager::weaponsFile)
        .Field("_weaponSOList", &WeaponManager::_weaponNames);

    r.Register<WeaponUIManager>("WeaponUIManager")
        .Field("_gunButton", &WeaponUIManager::_gunButton)
        .Field("_panel", &WeaponUIManager::_panel)
        .Field("cardSpacing", &WeaponUIManager::cardSpacing);

    using G = GunButton;
    // The strings repeat the member names letter for letter, including "_curency", "_maxeedOut"
    // and "DeselecctWeapon". They are lookup keys, so respelling one means changing the data that
    // uses it at the same time.
    r.Register<G>("GunButton")
        .Field("_currentDamageText", &G::_currentDamageText)
        .Field("_nextDamageText", &G::_nextDamageText)
        .Field("_currentFireRateText", &G::_currentFireRateText)
        .Field("_nextFireRateText", &G::_nextFireRateText)
        .Field("_currentFireRangeText", &G::_currentFireRangeText)
        .Field("_nextFireRangeText", &G::_nextFireRangeText)
        .Field("_midIcons", &G::_midIcons)
        .Field("_upgradeIcons", &G::_upgradeIcons)
        .Field("_weaponNameText", &G::_weaponNameText)
        .Field("_costText", &G::_costText)
        .Field("_enabledButton", &G::_enabledButton)
        .Field("_disableButton", &G::_disableButton)
        .Field("_rwButton", &G::_rwButton)
        .Field("_levelText", &G::_levelText)
        .Field("_buyButtonText", &G::_buyButtonText)
        .Field("_maxeedOut", &G::_maxeedOut)
        .Field("_curency", &G::_curency)
        .Field("_icon", &G::_icon)
        .Field("_selected", &G::_selected)
        .Field("_locked", &G::_locked)
        .Field("_canBuy", &G::_canBuy)
        .Op("UpgradeWeaponSO", &G::UpgradeWeaponSO)
        .Op("SelectWeapon", &G::SelectWeapon)
        .Op("DeselecctWeapon", &G::DeselecctWeapon);
}

void RegisterStations(platform::Registry& r)
{
    // Has no fields because its one piece of state, the visit flag, is private and belongs to the
    // running game.
    r.Register<StationTrigger>("StationTrigger");
    // Gives the two enum values their text names before SellStation binds a field of this type. A
    // new station type needs an entry here, a wider range in the check below and a branch in
    // ProcessStation.
    platform::RegisterEnum<SellStation::StationType>(
        {{"Dna", SellStation::StationType::Dna}, {"Gem", SellStation::StationType::Gem}});
    r.Register<SellStation>("SellStation")
        .Field("_stationType", &SellStation::_stationType)
        .Field("_dnacollector", &SellStation::_dnacollector)
        .Validate(
            [](SellStation& station, platform::LoadContext& ctx)
            {
                // The enum has a fixed int32_t base, so it can hold a number that matches no
                // enumerator. Converting to int lets the range be tested and the raw number be
                // printed.
                const int index = static_cast<int>(station._stationType);
                // 0 (Dna) and 1 (Gem) pass; 2 or -1 is reported and replaced.
                if (index < 0 || index > 1)
                {
                    // The failure is reported before the value is overwritten, and the message
                    // uses the saved index, so it shows what the data held. Resetting to Dna
                    // leaves the component with a valid type even after the error.
                    ctx.Fail(fmt::format("_stationType: a sell station buys Dna or Gem (0..1), found {}", index));
                    station._stationType = SellStation::StationType::Dna;
                }
            })
        .Op("ProcessStation", &SellStation::ProcessStation);
    // The shops and the sell station share the op name "ProcessStation", but StationTrigger does
    // not go through it: it calls the method through the IStation interface.
    r.Register<SuitStation>("SuitStation").Op("ProcessStation", &SuitStation::ProcessStation);
    r.Register<GunStation>("GunStation").Op("ProcessStation", &GunStation::ProcessStation);

    using O = PlayerOutfitController;
    r.Register<O>("PlayerOutfitController")
        .Field("_materials", &O::_materials)
        .Field("_boots", &O::_boots)
        .Field("_otherBoots", &O::_otherBoots)
        .Field("_tanks", &O::_tanks)
        .Field("_helmets", &O::_helmets)
        .Field("_jetPack", &O::_jetPack)
        .Validate(
            [](O& outfit, platform::LoadContext& ctx)
            {
                // Compares against kColours as a minimum, so extra materials are accepted. The
                // cast matches the unsigned type of size() and avoids a signed comparison.
                if (outfit._materials.size() < static_cast<size_t>(O::kColours))
                {
                    // Only reports: unlike the station type above, a short list has no fallback
                    // value and stays as it was loaded.
                    ctx.Fail(fmt::format("_materials: the suit needs {} colours, found {}", O::kColours,
                                         outfit._materials.size()));
                }
            })
        .Op("SetOutfit", &O::SetOutfit);

    // The two activation methods are not ops; they are reached through the events subscribed to in
    // OnEnabled.
    r.Register<RewardOpenController>("RewardOpenController")
        .Field("_jetpack", &RewardOpenController::_jetpack)
        .Field("_laser", &RewardOpenController::_laser);

    // Both ops are also the handlers of the events with the same names. Calling one by name
    // changes the hints but not the stored stage, which is moved by AdvanceStage in the stations.
    r.Register<TutorialManager>("TutorialManager")
        .Field("_exitTutorial", &TutorialManager::_exitTutorial)
        .Field("_dnaTutorial", &TutorialManager::_dnaTutorial)
        .Field("_suitShopTutorial", &TutorialManager::_suitShopTutorial)
        .Op("OnFirstDnaSell", &TutorialManager::OnFirstDnaSell)
        .Op("OnFirstUpgradeBuy", &TutorialManager::OnFirstUpgradeBuy);
}

} // namespace

void RegisterComponents()
{
    // One registry reference is shared by the helpers below. The struct and enum registrations
    // inside them use free functions instead and do not take it.
    platform::Registry& r = platform::Registry::Instance();
    RegisterTuning(r);
    RegisterLedger(r);
    RegisterUpgrades(r);
    RegisterWeapons(r);
    RegisterStations(r);
}

} // namespace economy
