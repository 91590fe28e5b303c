#include "app/autoplay.h"

#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/gun_button.h"
#include "economy/incremental_manager.h"
#include "economy/sell_station.h"
#include "economy/shop_stations.h"
#include "economy/station_trigger.h"
#include "economy/weapon_so.h"
#include "economy/weapon_ui_manager.h"
#include "enemies/boss_controllers.h"
#include "enemies/boss_settings.h"
#include "enemies/enemy_settings.h"
#include "framework/ex_game_manager.h"
#include "framework/save_keys.h"
#include "loot/chest_controller.h"
#include "loot/ore_deposit.h"
#include "platform/core/input.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "player/camera_controller.h"
#include "player/dome_doors.h"
#include "player/ex_camera_manager.h"
#include "player/islands.h"
#include "player/oxygen_timer.h"
#include "player/player_health.h"
#include "player/player_joystick_controller.h"
#include "player/player_weapon_controller.h"
#include "player/scene_fade.h"
#include "runner/player_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app
{

namespace
{

/// Where the finger rests on the joystick zone: low on the screen, as a thumb holds a phone.
constexpr platform::Vec2 kAnchor{0.5f, 0.3f};
/// Pixels of drag: outdoors any drag runs at full speed; in a dome the pull sets the pace.
constexpr float kRunDrag = 120.0f;
constexpr float kDomeDrag = 250.0f;
/// Seconds without half a unit of progress that count as stuck.
constexpr float kStallSeconds = 1.5f;
/// Seconds a target the walk could not reach is left alone.
constexpr double kSkipSeconds = 20.0;
/// Creatures nearer than this are backed away from once they have struck.
constexpr float kStrikeDistance = 2.5f;
/// Seconds it stands by a target whose bar does not go down before it leaves it.
constexpr float kStandSeconds = 5.0f;
/// How near the creatures it fights (the gun reaches 10 units) and the deposits it mines.
constexpr float kFightDistance = 5.0f;
constexpr float kMineDistance = 3.5f;

platform::Vec3 Flat(platform::Vec3 v) { return platform::Vec3(v.x, 0, v.z); }

/// The dome door of this scene that leads to `index`, or, with -1, the one that leads furthest on.
game::DomeEnterTrigger* DoorTo(platform::World& world, int index)
{
    std::vector<game::DomeEnterTrigger*> doors;
    world.FindObjectsOfType(doors);
    game::DomeEnterTrigger* best = nullptr;
    for (game::DomeEnterTrigger* d : doors)
    {
        if (index >= 0 ? d->_sceneIndex == index : (!best || d->_sceneIndex > best->_sceneIndex))
        {
            best = d;
        }
    }
    return best;
}

} // namespace

void Autoplay::Step(platform::World& world)
{
    platform::Input& input = world.GetInput();
    if (_tapUp)
    {
        input.FeedPointerUp();
        _tapUp = false;
        return;
    }
    if (world.LoadHistory().size() != _loads)
    {
        _loads = world.LoadHistory().size();
        NewScene(world);
        // The finger lifted for the new scene touches down again next frame: a press and a lift in one frame
        // are no touch at all.
        return;
    }
    if (world.Clock().time >= _nextTrack)
    {
        _nextTrack = world.Clock().time + 0.5;
        Track(world);
    }
    const game::EX_GameManager* manager = world.FindObjectOfType<game::EX_GameManager>();
    if (const game::PlayerController* runner = world.FindObjectOfType<game::PlayerController>(); runner && manager)
    {
        Runner(world, *runner, *manager);
        return;
    }
    if (Shops(world))
    {
        return;
    }
    const game::PlayerJoystickController* movement = world.FindObjectOfType<game::PlayerJoystickController>();
    if (!manager || !movement)
    {
        Lift(world);
        return;
    }
    platform::GameObject& player = movement->Object();
    if (movement->State() == game::PlayerState::Idle)
    {
        InDome(world, player);
    }
    else
    {
        Outdoors(world, player);
    }
}

void Autoplay::NewScene(platform::World& world)
{
    Lift(world);
    _path.clear();
    _pathGoal = platform::Vec3(1e9f);
    _goal = Goal::None;
    _stall = 0;
    _sceneStart = world.Clock().time;
    _unreachable.clear();
    _target = {};
    _shopped = false;
    _stationTime = 0;
    _nav.Build(world);
    _rebuild = 0;
    _gunShopped = false;
    _dodgeTime = 0;
    _mining = false;
    _runnerEnded = false;
    // A new screen takes a moment to lay out and show its buttons before the first tap.
    _tapWait = 30;
    if (_fighting)
    {
        // The fight ended with this load: either the boss fell, or the character did and the bar shows how far
        // it got with the power it brought.
        _fighting = false;
        if (!_bossBeaten[_fightScene])
        {
            BossTry& last = _bossTries[_fightScene];
            last.power = _fightPower;
            last.emptied = std::max(0.0f, _fightBar - _lastBossBar);
            ++_progress.bossFightsLost;
        }
    }
    const game::PlayerJoystickController* movement = world.FindObjectOfType<game::PlayerJoystickController>();
    if (movement && movement->State() == game::PlayerState::Idle)
    {
        _progress.domes.emplace(world.ActiveSceneIndex(), world.Clock().time);
        _aheadScene = world.ActiveSceneIndex() + 1;
    }
    if (_progress.runner < 0 && world.FindObjectOfType<game::PlayerController>())
    {
        _progress.runner = world.Clock().time;
    }
}

void Autoplay::Track(platform::World& world)
{
    const platform::KeyValueStore& store = world.Store();
    const float money = store.GetFloat(game::keys::Currency, 0.0f);
    if (_startMoney < 0)
    {
        _startMoney = money;
    }
    int upgrades = 0;
    bool bossKilled = false;
    for (const auto& [key, value] : store.All())
    {
        if (key.size() > 8 && key.starts_with("Inc") && key.ends_with("Level") &&
            value.kind == platform::StoreKind::Int)
        {
            upgrades += std::max(0, value.i);
        }
        else if (key.starts_with("BossKilled") && value.kind == platform::StoreKind::Int && value.i == 1)
        {
            bossKilled = true;
        }
    }
    const double now = world.Clock().time;
    if (_progress.firstSale < 0 && money > _startMoney)
    {
        _progress.firstSale = now;
    }
    if (_progress.firstUpgrade < 0 && upgrades > _progress.upgrades && _progress.scene >= 0)
    {
        _progress.firstUpgrade = now;
    }
    if (_progress.firstBossKill < 0 && bossKilled)
    {
        _progress.firstBossKill = now;
    }
    if (_fighting)
    {
        if (const game::BossSettings* boss =
                _fightBoss.Get() ? _fightBoss.Get()->GetComponent<game::BossSettings>() : nullptr)
        {
            _lastBossBar = boss->healthPercentage() / 100.0f;
            if (!boss->IsAlive() && !_bossBeaten[_fightScene])
            {
                _bossBeaten[_fightScene] = true;
                _progress.bossKills.emplace(_fightScene, now);
            }
        }
    }
    _progress.scene = world.ActiveSceneIndex();
    _progress.upgrades = upgrades;
    _progress.money = money;
}

namespace
{

/// The centre of a control on the screen, when it is shown on a screen canvas.
bool ScreenCentre(const platform::GameObject* object, platform::Vec2& out)
{
    const platform::UiRect* rect = object ? object->GetComponent<platform::UiRect>() : nullptr;
    if (!rect || !object->ActiveInHierarchy() || !rect->IsPlaced())
    {
        return false;
    }
    const platform::UiBox box = rect->ScreenRect();
    if (box.Size().x <= 0 || box.Size().y <= 0)
    {
        return false;
    }
    out = box.Center();
    return true;
}

/// The first button under `panel` whose click calls `op` and opens nothing else (a tab that closes this shop to
/// open the other is not a way out).
platform::GameObject* ButtonCalling(const platform::GameObject& panel, std::string_view op)
{
    std::vector<platform::Button*> buttons;
    panel.GetComponentsInChildren(buttons);
    for (platform::Button* b : buttons)
    {
        bool calls = false;
        bool opens = false;
        for (const platform::EventBinding& binding : b->onClick)
        {
            calls = calls || binding.op == op;
            opens = opens || binding.op.starts_with("Open");
        }
        if (calls && !opens)
        {
            return &b->Object();
        }
    }
    return nullptr;
}

} // namespace

bool Autoplay::Shops(platform::World& world)
{
    const game::EX_GameManager* manager = world.FindObjectOfType<game::EX_GameManager>();
    if (!manager)
    {
        return false;
    }
    const platform::GameObject* suit = manager->suitShop.Get();
    const platform::GameObject* gun = manager->gunShop.Get();
    const bool suitOpen = suit && suit->ActiveInHierarchy();
    const bool gunOpen = gun && gun->ActiveInHierarchy();
    if (!suitOpen && !gunOpen)
    {
        _tapWait = 0;
        return false;
    }
    Lift(world);
    const platform::GameObject& panel = suitOpen ? *suit : *gun;
    // A shop scaling in or out takes no taps until it is at rest.
    if (manager->ClosingShop() || glm::abs(panel.Xform().LocalScale().x - 1.0f) > 0.02f || _tapWait > 0)
    {
        --_tapWait;
        return true;
    }
    _tapWait = 20;
    platform::Vec2 where(0);
    platform::GameObject* card = nullptr;
    if (suitOpen)
    {
        if (game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance())
        {
            const game::Incremental* cheapest = nullptr;
            const float saved = SuitSavings();
            for (const game::Incremental& inc : upgrades->IncrementalList)
            {
                // A locked upgrade (the laser, the jetpack, before they are won) takes the money it cannot use.
                const platform::GameObject* lock = inc.lockIcon.Get();
                const bool locked = lock && lock->ActiveInHierarchy();
                const bool power = Wanted(inc.ID);
                if (!locked && upgrades->IsAvailable(inc) && (power || upgrades->Money() - inc.currentCost >= saved) &&
                    ScreenCentre(inc.EnabledBtn.Get(), where) && (!cheapest || inc.currentCost < cheapest->currentCost))
                {
                    cheapest = &inc;
                }
            }
            if (cheapest && ScreenCentre(cheapest->EnabledBtn.Get(), where) &&
                TapPurchase(world, where, cheapest->ID, cheapest->level))
            {
                return true;
            }
        }
    }
    else if (float price = 0, worth = 0; WantsGunPower() && (card = BestGunBuy(world, price, worth)) != nullptr)
    {
        const game::GunButton* button = card->GetComponent<game::GunButton>();
        if (ScreenCentre(button->_enabledButton.Get(), where) &&
            TapPurchase(world, where, button->WeaponSO()->weaponName, static_cast<int>(price)))
        {
            return true;
        }
    }
    if (gunOpen)
    {
        // What the shop shows now is what the next visits plan with.
        BestGunBuy(world, _gunNext, _gunWorth);
        _gunShopped = true;
        _gunSeen = true;
    }
    _lastTapId.clear();
    if (ScreenCentre(ButtonCalling(panel, suitOpen ? "CloseSuitShop" : "CloseGunShop"), where))
    {
        Tap(world, where);
    }
    return true;
}

namespace
{

float Dps(int damage, float fireRate) { return static_cast<float>(damage) * fireRate; }

/// The row of its upgrades a weapon stands at: the one its card's figures show.
int ShownLevel(const game::WeaponSO& w)
{
    for (size_t i = 0; i < w.upgrades.size(); ++i)
    {
        const game::WeaponSO::Upgrade& row = w.upgrades[i];
        if (row.newDamage == w.baseDamage && row.newFireRate == w.baseFireRate && row.newRange == w.baseRange)
        {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

platform::GameObject* Autoplay::BestGunBuy(platform::World& world, float& price, float& worth) const
{
    price = -1;
    worth = 0;
    const game::WeaponUIManager* shop = world.FindObjectOfType<game::WeaponUIManager>();
    const game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance();
    if (!shop || !upgrades)
    {
        return nullptr;
    }
    float held = 0;
    for (const platform::Handle<game::GunButton>& handle : shop->Cards())
    {
        const game::GunButton* card = handle.Get();
        if (card && card->WeaponSO() && card->IsSelected())
        {
            held = Dps(card->WeaponSO()->baseDamage, card->WeaponSO()->baseFireRate);
        }
    }
    platform::GameObject* best = nullptr;
    for (const platform::Handle<game::GunButton>& handle : shop->Cards())
    {
        game::GunButton* card = handle.Get();
        const game::WeaponSO* w = card ? card->WeaponSO() : nullptr;
        // An upgrade of a gun it does not hold adds nothing until it is chosen; a new gun is chosen as it is bought.
        if (!w || w->upgrades.empty() || (w->unlocked && !card->IsSelected()))
        {
            continue;
        }
        // Each row still ahead is a goal: the damage per second it adds over the gun held, for what the prices
        // shown so far say the steps to it cost (a new gun's first rows may be worth it only for the ones after).
        game::Incremental steps = w->Incremental;
        float total = 0;
        const int from = w->unlocked ? ShownLevel(*w) + 1 : 0;
        for (int row = from; row <= w->MaxUpgradeLevel(); ++row)
        {
            total += row == from ? steps.currentCost : game::EX_IncrementalManager::FindNextCost(steps);
            ++steps.level;
            const game::WeaponSO::Upgrade& goal = w->upgrades[static_cast<size_t>(row)];
            const float gain = Dps(goal.newDamage, goal.newFireRate) - held;
            const float health = std::max(_health, 1.0f);
            if (gain > 0 && total > 0 && gain * health / total > worth)
            {
                worth = gain * health / total;
                price = w->Incremental.currentCost;
                best = upgrades->IsAvailable(w->Incremental) ? &card->Object() : nullptr;
            }
        }
    }
    return best;
}

void Autoplay::Outdoors(platform::World& world, platform::GameObject& player)
{
    const game::EX_GameManager* manager = world.FindObjectOfType<game::EX_GameManager>();
    const game::CameraController* intro = world.FindObjectOfType<game::CameraController>();
    const platform::GameObject* zone = intro ? intro->_joystick.Get() : nullptr;
    if (manager->state.Get() != game::STATE::Play || (intro && zone && !zone->ActiveInHierarchy()))
    {
        // The introduction, a jetpack flight or the end of the attempt: hands off.
        Lift(world);
        _path.clear();
        return;
    }
    _rebuild += world.Clock().deltaTime;
    if (_rebuild > 2.0f)
    {
        // Walls held by deposits fall as they are mined: look again now and then.
        _rebuild = 0;
        _nav.Build(world);
    }
    const platform::Vec3 here = player.Xform().Position();
    const int island = _nav.IslandAt(here);

    const game::OxygenTimer* oxygen = world.FindObjectOfType<game::OxygenTimer>();
    const game::PlayerJoystickController* movement = player.GetComponent<game::PlayerJoystickController>();
    const float speed = std::max(0.5f, movement->_moveSpeed / game::PlayerJoystickController::kRunSpeedDivisor);

    // What the player sees of its own strength: the gun's figures and the health bar's full length.
    const game::PlayerWeaponController* gun = player.GetComponent<game::PlayerWeaponController>();
    game::PlayerHealthController* health = player.GetComponent<game::PlayerHealthController>();
    if (gun && health)
    {
        _dps = gun->Damage() * gun->FireRate();
        _health = health->maxHealth();
        _power = _dps * _health;
    }
    // The boss of this scene, while it stands.
    game::BossSettings* boss = nullptr;
    {
        std::vector<game::BossSettings*> bosses;
        world.FindObjectsOfType(bosses);
        for (game::BossSettings* b : bosses)
        {
            if (b->IsAlive())
            {
                boss = b;
            }
        }
    }
    const int scene = world.ActiveSceneIndex();
    _bossAlive[scene] = boss != nullptr;
    const platform::GameObject* bossBar = manager->bossHealthBar.Get();
    if (boss && (_fighting || (bossBar && bossBar->ActiveInHierarchy())))
    {
        // Awake, it follows anywhere: there is no way out but through it.
        if (!_fighting)
        {
            _fighting = true;
            _fightScene = scene;
            _fightPower = _power;
            _fightBar = boss->healthPercentage() / 100.0f;
            _lastBossBar = _fightBar;
            _fightBoss = boss->Object().Ref();
        }
        _goal = Goal::Boss;
        Fight(world, player, boss->Object());
        return;
    }

    // Onward: the door furthest on, when it stands on this island.
    const int respawn = game::StoredSceneIndex(world);
    if (game::DomeEnterTrigger* onward = DoorTo(world, -1); onward && onward->_sceneIndex != respawn)
    {
        const platform::Vec3 door = onward->Xform().Position();
        if (_nav.IslandAt(door) == island)
        {
            _goal = Goal::Onward;
            WalkTo(world, player, door, 0.2f);
            return;
        }
        // A crossing that is open and lands nearer that door.
        std::vector<game::IslandController*> islands;
        world.FindObjectsOfType(islands);
        for (game::IslandController* crossing : islands)
        {
            const game::IslandTrigger* trigger = crossing->Object().GetComponentInChildren<game::IslandTrigger>();
            const platform::GameObject* landing = crossing->_islandEnter.Get();
            if (!trigger || !landing || !crossing->IsOpen() || _nav.IslandAt(trigger->Xform().Position()) != island)
            {
                continue;
            }
            const float now = glm::length(Flat(door - here));
            const float after = glm::length(Flat(door - landing->Xform().Position()));
            if (after >= now)
            {
                continue;
            }
            // Only with the air for the walk to the pad and from the landing to the door: the flight holds the
            // tank, but a landing with an empty one ends the attempt on the far side.
            std::vector<platform::Vec3> way;
            float walk = 0;
            if (_nav.FindPath(here, trigger->Xform().Position(), way))
            {
                walk += _nav.LastLength();
            }
            if (_nav.FindPath(landing->Xform().Position(), door, way))
            {
                walk += _nav.LastLength();
            }
            const bool lasts = !oxygen || oxygen->oxygen() >= walk / speed + kOxygenMargin;
            if (!oxygen || !oxygen->IsCounting() || _goal != Goal::Cross)
            {
                // Judged on a full tank, at the start of the trip.
                _tankShort[world.ActiveSceneIndex()] = !lasts;
            }
            if (lasts)
            {
                _goal = Goal::Cross;
                WalkTo(world, player, trigger->Xform().Position(), 0.2f);
                return;
            }
        }
    }

    // The boss, when the power looks enough and the air lasts to its yard (the yard closes the tank).
    if (boss && _nav.IslandAt(boss->Object().Xform().Position()) == island && ReadyFor(scene, _power))
    {
        // The air need last only to the yard's inner gate, where the tank closes.
        const platform::Vec3 at = boss->Object().Xform().Position();
        platform::Vec3 gate = at;
        std::vector<platform::Collider*> gates;
        world.FindObjectsOfType(gates);
        for (const platform::Collider* c : gates)
        {
            if (c->IsActiveAndEnabled() && c->Object().Tag() == "BossEnterSecond")
            {
                gate = c->Object().Xform().Position();
            }
        }
        std::vector<platform::Vec3> way;
        if (_nav.FindPath(here, gate, way) &&
            (!oxygen || !oxygen->IsCounting() || oxygen->oxygen() >= _nav.LastLength() / speed + kOxygenMargin))
        {
            _goal = Goal::Boss;
            WalkTo(world, player, at, 0.5f);
            return;
        }
    }

    // A creature that strikes at arm's length: a step back while the gun works on it.
    if (health && health->CurrentHealth() < health->maxHealth())
    {
        std::vector<game::EnemySettings*> creatures;
        world.FindObjectsOfType(creatures);
        for (const game::EnemySettings* creature : creatures)
        {
            const platform::Vec3 at = creature->Object().Xform().Position();
            if (creature->CurrentHealth() > 0 && glm::length(Flat(at - here)) < kStrikeDistance)
            {
                _dodgeTime -= world.Clock().deltaTime;
                BackOff(world, here, at);
                return;
            }
        }
    }

    if (MineTheWay(world, player, island, speed))
    {
        return;
    }

    // Home before the tank runs dry.
    game::DomeEnterTrigger* home = DoorTo(world, respawn);
    if (home && oxygen && oxygen->IsCounting() && _nav.IslandAt(home->Xform().Position()) == island)
    {
        std::vector<platform::Vec3> way;
        const bool reachable = _nav.FindPath(here, home->Xform().Position(), way);
        if (reachable && oxygen->oxygen() < _nav.LastLength() / speed + kOxygenMargin)
        {
            _goal = Goal::Home;
            WalkTo(world, player, home->Xform().Position(), 0.2f);
            return;
        }
    }

    // Gather: the nearest creature, pickup or (with the laser) deposit on this island.
    const int enemy = platform::Layers::Index("Enemy");
    const int pickup = platform::Layers::Index("Pickup");
    const int ore = platform::Layers::Index("Ore");
    const game::DPManager* dp = world.FindObjectOfType<game::DPManager>();
    const bool laser = dp && dp->LaserActive();
    std::vector<platform::Collider*> colliders;
    world.FindObjectsOfType(colliders);
    const double now = world.Clock().time;
    platform::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    float reach = 0.5f;
    for (platform::Collider* c : colliders)
    {
        platform::GameObject& o = c->Object();
        const int layer = o.Layer();
        if (!c->IsActiveAndEnabled() || !(layer == enemy || layer == pickup || (laser && layer == ore)))
        {
            continue;
        }
        const uint64_t key = o.Ref().Key();
        if (auto skip = _unreachable.find(key); skip != _unreachable.end() && skip->second > now)
        {
            continue;
        }
        if (o.GetComponent<game::BossSettings>())
        {
            // A boss is met on purpose, above, not on the way past.
            continue;
        }
        const platform::Vec3 p = o.Xform().Position();
        if (_nav.IslandAt(p) != island)
        {
            continue;
        }
        const float d = glm::length(Flat(p - here));
        if (d < bestDistance)
        {
            bestDistance = d;
            best = &o;
            reach = layer == enemy ? kFightDistance : layer == ore ? kMineDistance : 0.5f;
        }
    }
    // Chests that open for standing by (white and blue), not yet opened.
    std::vector<game::ChestController*> chests;
    world.FindObjectsOfType(chests);
    for (game::ChestController* chest : chests)
    {
        if (chest->_opened || chest->_chestType == game::ChestType::Red)
        {
            continue;
        }
        platform::GameObject& o = chest->Object();
        const uint64_t key = o.Ref().Key();
        if (auto skip = _unreachable.find(key); skip != _unreachable.end() && skip->second > now)
        {
            continue;
        }
        const platform::Vec3 p = o.Xform().Position();
        const float d = glm::length(Flat(p - here));
        if (_nav.IslandAt(p) == island && d < bestDistance)
        {
            bestDistance = d;
            best = &o;
            reach = 1.2f;
        }
    }
    if (best)
    {
        _goal = Goal::Gather;
        if (_target != best->Ref())
        {
            _target = best->Ref();
            _stall = 0;
            _standing = -1;
        }
        if (WalkTo(world, player, best->Xform().Position(), reach))
        {
            // In reach: stand and let the gun or the beam work, while the target's bar goes down. It may not (the
            // gun holds on to a creature behind a rock, a chest wants a key): then it is left for a while.
            Lift(world);
            const game::EnemySettings* creature = best->GetComponent<game::EnemySettings>();
            const game::OreDeposit* deposit = best->GetComponent<game::OreDeposit>();
            const float bar = creature ? creature->CurrentHealth() : deposit ? deposit->oreCurrentHealth() : 0.0f;
            if (_standing < 0 || bar < _standingBar - 1e-3f)
            {
                _standing = 0;
                _standingBar = bar;
            }
            _standing += world.Clock().deltaTime;
            if (_standing > kStandSeconds)
            {
                _unreachable[best->Ref().Key()] = now + kSkipSeconds;
                _target = {};
                _standing = -1;
            }
        }
        else
        {
            _standing = -1;
        }
        return;
    }
    // Nothing in sight: home, where the next trip starts better equipped.
    if (home && _nav.IslandAt(home->Xform().Position()) == island)
    {
        _goal = Goal::Home;
        WalkTo(world, player, home->Xform().Position(), 0.2f);
        return;
    }
    Lift(world);
}

bool Autoplay::MineTheWay(platform::World& world, platform::GameObject& player, int island, float speed)
{
    const game::DPManager* dp = world.FindObjectOfType<game::DPManager>();
    const game::PlayerWeaponController* gun = player.GetComponent<game::PlayerWeaponController>();
    game::DomeEnterTrigger* onward = DoorTo(world, -1);
    if (!dp || !dp->LaserActive() || !gun || gun->LaserDamage() <= 0 || !onward ||
        onward->_sceneIndex == game::StoredSceneIndex(world) || _nav.IslandAt(onward->Xform().Position()) == island)
    {
        return false;
    }
    // The deposits that hold a wall up, standing on this island: the sign by the wall says they are the way on.
    std::vector<game::OreDeposit*> deposits;
    world.FindObjectsOfType(deposits);
    game::OreDeposit* nearest = nullptr;
    float health = 0;
    const platform::Vec3 here = player.Xform().Position();
    for (game::OreDeposit* d : deposits)
    {
        const platform::GameObject* wall = d->_oreWall.Get();
        if (d->Depleted() || !wall || !wall->ActiveInHierarchy() ||
            _nav.IslandAt(d->Object().Xform().Position()) != island)
        {
            continue;
        }
        health += d->oreCurrentHealth();
        if (!nearest || glm::length(Flat(d->Object().Xform().Position() - here)) <
                            glm::length(Flat(nearest->Object().Xform().Position() - here)))
        {
            nearest = d;
        }
    }
    if (!nearest)
    {
        return false;
    }
    // Only with the air for the mining and the way on past the wall to the door (the crossing's flight holds
    // the tank): the wall stands again when the scene reloads.
    const platform::Vec3 at = nearest->Object().Xform().Position();
    std::vector<platform::Vec3> way;
    if (!_nav.FindPath(here, at, way))
    {
        return false;
    }
    _wallAhead[world.ActiveSceneIndex()] = true;
    // Past the wall: to the pad of the crossing that lands nearest the door, then from its landing to the door.
    float onwardWalk = glm::length(Flat(onward->Xform().Position() - at));
    std::vector<game::IslandController*> islands;
    world.FindObjectsOfType(islands);
    for (const game::IslandController* crossing : islands)
    {
        const game::IslandTrigger* trigger = crossing->Object().GetComponentInChildren<game::IslandTrigger>(true);
        const platform::GameObject* landing = crossing->_islandEnter.Get();
        if (trigger && landing)
        {
            onwardWalk =
                std::min(onwardWalk, glm::length(Flat(trigger->Xform().Position() - at)) +
                                         glm::length(Flat(onward->Xform().Position() - landing->Xform().Position())));
        }
    }
    const game::OxygenTimer* oxygen = world.FindObjectOfType<game::OxygenTimer>();
    const float need = (_nav.LastLength() + onwardWalk) / speed + health / gun->LaserDamage() + kOxygenMargin;
    // The tank this far on (it starts counting at the first step), against the whole way.
    if (oxygen && oxygen->Object().ActiveInHierarchy() && oxygen->oxygen() < need && !_mining)
    {
        return false;
    }
    _mining = true;
    _goal = Goal::Gather;
    if (WalkTo(world, player, at, kMineDistance))
    {
        Lift(world);
    }
    return true;
}

bool Autoplay::ReadyFor(int scene, float power) const
{
    const auto last = _bossTries.find(scene);
    if (last == _bossTries.end())
    {
        return power >= kFirstTryPower;
    }
    // What a fight empties of the bar grows with damage dealt per second times the time the health lasts, so the
    // power that was short by a share must grow by its inverse, and a little more to be sure.
    const float emptied = std::max(last->second.emptied, 0.1f);
    return power >= last->second.power * 1.1f / emptied && power > last->second.power * 1.15f;
}

float Autoplay::ArmorWorth() const
{
    const game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance();
    const game::Incremental* armor = upgrades ? upgrades->FindIncremental("Armor") : nullptr;
    if (!armor || armor->currentCost <= 0)
    {
        return 0;
    }
    // Armour lengthens the health bar by its step; the fight lasts that much longer at the same damage.
    return _dps * armor->IncreaseAmount / armor->currentCost;
}

bool Autoplay::WallAhead() const
{
    const auto wall = _wallAhead.find(_aheadScene);
    return wall != _wallAhead.end() && wall->second;
}

bool Autoplay::Wanted(const std::string& id) const
{
    if (WantsGunPower())
    {
        return id == "Armor" && ArmorWorth() >= _gunWorth;
    }
    // A wall to mine in one tank: a stronger beam and a bigger tank; a crossing too far for the tank: a bigger
    // tank.
    const auto shortTank = _tankShort.find(_aheadScene);
    const bool tankShort = shortTank != _tankShort.end() && shortTank->second;
    return (WallAhead() && (id == "Laser" || id == "Oxygen")) || (tankShort && id == "Oxygen");
}

float Autoplay::SuitSavings() const
{
    // While a boss bars the way the money put by for the next gun is not the suit's; while a wall or a crossing
    // does, the money for the next wanted upgrade.
    if (WantsGunPower())
    {
        return std::max(0.0f, _gunNext);
    }
    float cheapest = 0;
    if (const game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance())
    {
        for (const game::Incremental& inc : upgrades->IncrementalList)
        {
            if (Wanted(inc.ID) && (cheapest <= 0 || inc.currentCost < cheapest))
            {
                cheapest = inc.currentCost;
            }
        }
    }
    return cheapest;
}

bool Autoplay::WantsGunPower() const
{
    const auto alive = _bossAlive.find(_aheadScene);
    return alive != _bossAlive.end() && alive->second && !ReadyFor(_aheadScene, _power);
}

void Autoplay::Fight(platform::World& world, platform::GameObject& player, platform::GameObject& boss)
{
    const game::PlayerWeaponController* gun = player.GetComponent<game::PlayerWeaponController>();
    const float range = gun ? gun->Range() : 8.0f;
    const bool melee = boss.GetComponent<game::MeleeBossController>() != nullptr;
    const platform::Vec3 here = player.Xform().Position();
    const platform::Vec3 at = boss.Xform().Position();
    const float distance = glm::length(Flat(at - here));
    // Inside the gun's reach with room to spare; a melee boss strikes from two units, so it is kept well off.
    const float far = std::max(3.0f, range * 0.8f);
    const float near = melee ? std::min(far - 1.0f, std::max(4.5f, range * 0.55f)) : std::min(far - 1.0f, range * 0.5f);
    const float dt = world.Clock().deltaTime;
    _dodgeTime -= dt;
    if (distance > far)
    {
        _dodgeTime = 0;
        WalkTo(world, player, at, far - 0.5f);
        return;
    }
    if (distance >= near && !melee)
    {
        // In the band: the homing shots are left to burst on the yard's spires as the character circles.
        if (_dodgeTime <= 0)
        {
            const platform::Vec3 out = glm::normalize(Flat(here - at) + platform::Vec3(1e-4f, 0, 0));
            _dodge = platform::Vec3(-out.z, 0, out.x);
            if (!_nav.Open(here + _dodge * 1.5f))
            {
                _dodge = -_dodge;
            }
            _dodgeTime = 1.5f;
        }
        Steer(world, _dodge, false);
        return;
    }
    if (distance >= near)
    {
        Lift(world);
        return;
    }
    BackOff(world, here, at);
}

void Autoplay::BackOff(platform::World& world, const platform::Vec3& here, const platform::Vec3& at)
{
    // Along the open direction that leads furthest from what comes on, kept a moment so as not to dither.
    if (_dodgeTime <= 0 || !_nav.Open(here + _dodge))
    {
        const platform::Vec3 away = Flat(here - at);
        const float awayLength = glm::length(away);
        const platform::Vec3 out = awayLength > 1e-3f ? away / awayLength : platform::Vec3(1, 0, 0);
        float best = -1e9f;
        for (int i = 0; i < 16; ++i)
        {
            const float a = static_cast<float>(i) * (2.0f * 3.14159265f / 16.0f);
            const platform::Vec3 dir(std::cos(a), 0, std::sin(a));
            int open = 0;
            while (open < 8 && _nav.Open(here + dir * (0.5f * static_cast<float>(open + 1))))
            {
                ++open;
            }
            const float score = glm::dot(dir, out) * 2.0f + static_cast<float>(open) * 0.5f;
            if (open >= 2 && score > best)
            {
                best = score;
                _dodge = dir;
            }
        }
        _dodgeTime = 0.6f;
    }
    Steer(world, _dodge, false);
}

namespace
{

/// The pad of the first station of kind S in the dome (a sell station of `sells` when S is SellStation).
template <class S>
const game::StationTrigger* StationPad(platform::World& world, game::SellStation::StationType sells = {})
{
    std::vector<game::StationTrigger*> pads;
    world.FindObjectsOfType(pads);
    for (const game::StationTrigger* pad : pads)
    {
        const S* station = dynamic_cast<const S*>(game::StationTrigger::FindStation(pad->Object()));
        if (!station)
        {
            continue;
        }
        if constexpr (std::is_same_v<S, game::SellStation>)
        {
            if (station->_stationType != sells)
            {
                continue;
            }
        }
        return pad;
    }
    return nullptr;
}

/// True when some upgrade of the suit shop can be bought now: a wanted one out of `money`, another out of `spare`.
template <class Wanted> bool CanBuyAnUpgrade(float money, float spare, const Wanted& wanted)
{
    const game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance();
    if (!upgrades)
    {
        return false;
    }
    for (const game::Incremental& inc : upgrades->IncrementalList)
    {
        const platform::GameObject* lock = inc.lockIcon.Get();
        if (upgrades->IsAvailable(inc) && inc.currentCost <= (wanted(inc.ID) ? money : spare) &&
            !(lock && lock->ActiveInHierarchy()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

void Autoplay::InDome(platform::World& world, platform::GameObject& player)
{
    const game::EX_GameManager* manager = world.FindObjectOfType<game::EX_GameManager>();
    if (manager->state.Get() != game::STATE::Play)
    {
        Lift(world);
        return;
    }
    if (game::PlayerHealthController* health = player.GetComponent<game::PlayerHealthController>())
    {
        _health = health->maxHealth();
    }
    const game::EX_CurrencyManager* ledger = game::EX_CurrencyManager::Instance();
    const float dna = ledger ? ledger->Dna() : 0.0f;
    const float gems = ledger ? ledger->Gem() : 0.0f;
    const game::StationTrigger* pad = nullptr;
    Goal goal = Goal::Exit;
    if (dna >= 1.0f)
    {
        pad = StationPad<game::SellStation>(world, game::SellStation::StationType::Dna);
    }
    if (!pad && gems >= 1.0f)
    {
        pad = StationPad<game::SellStation>(world, game::SellStation::StationType::Gem);
    }
    const float money = ledger ? ledger->Money() : 0.0f;
    if (!pad && !_gunShopped && (!_gunSeen || (WantsGunPower() && _gunNext > 0 && money >= _gunNext)))
    {
        // The gun shop once to learn its prices, then whenever a boss bars the way and the next step is affordable.
        pad = StationPad<game::GunStation>(world);
        if (!pad)
        {
            _gunShopped = true;
        }
    }
    if (!pad && !_shopped &&
        CanBuyAnUpgrade(money, money - SuitSavings(), [this](const std::string& id) { return Wanted(id); }))
    {
        pad = StationPad<game::SuitStation>(world);
    }
    if (pad)
    {
        goal = Goal::Station;
        if (WalkTo(world, player, pad->Xform().Position(), 0.35f))
        {
            // Standing still in the station, the finger off the joystick: it sells, or the shop opens.
            Lift(world);
            _stationTime += world.Clock().deltaTime;
            if (pad->Triggered() && StationPad<game::SuitStation>(world) == pad)
            {
                _shopped = true;
            }
            if (pad->Triggered() && StationPad<game::GunStation>(world) == pad)
            {
                _gunShopped = true;
            }
            if (_stationTime > 8.0f)
            {
                // A station that gives nothing more: leave it be for this visit.
                _shopped = true;
                _gunShopped = true;
                _stationTime = 0;
            }
        }
        _goal = goal;
        return;
    }
    _stationTime = 0;
    _goal = Goal::Exit;
    const game::DomeExitTrigger* exit = world.FindObjectOfType<game::DomeExitTrigger>();
    if (!exit)
    {
        Lift(world);
        return;
    }
    WalkTo(world, player, exit->Xform().Position(), 0.2f);
}

bool Autoplay::WalkTo(platform::World& world, platform::GameObject& player, const platform::Vec3& target, float reach)
{
    const platform::Vec3 here = player.Xform().Position();
    if (glm::length(Flat(target - here)) <= reach)
    {
        return true;
    }
    const float dt = world.Clock().deltaTime;
    _replan -= dt;
    if (glm::length(Flat(target - _pathGoal)) > 1.0f || _replan <= 0 || _path.empty())
    {
        _pathGoal = target;
        _replan = 1.0f;
        if (!_nav.FindPath(here, target, _path))
        {
            _path.clear();
            _path.push_back(target);
        }
        _pathStep = 0;
    }
    // Progress check: stuck against something the grid does not know (a creature, a closed door).
    if (glm::length(Flat(here - _lastPos)) > 0.5f)
    {
        _lastPos = here;
        _stall = 0;
    }
    else
    {
        _stall += dt;
        if (_stall > kStallSeconds)
        {
            // A touch the joystick did not take (one that began under a panel) is tried afresh.
            Lift(world);
            _stall = 0;
            _replan = 0;
            if (const platform::GameObject* t = _target.Get())
            {
                _unreachable[t->Ref().Key()] = world.Clock().time + kSkipSeconds;
                _target = {};
            }
        }
    }
    while (_pathStep + 1 < _path.size() && glm::length(Flat(_path[_pathStep] - here)) < 0.4f)
    {
        ++_pathStep;
    }
    platform::Vec3 next = _pathStep < _path.size() ? _path[_pathStep] : target;
    if (_pathStep + 1 >= _path.size() && glm::length(Flat(next - here)) < 0.4f)
    {
        // The grid's last open cell is short of a target on closed ground (a door in the wall): the last step is
        // straight at it.
        next = target;
    }
    Steer(world, Flat(next - here),
          player.GetComponent<game::PlayerJoystickController>()->State() == game::PlayerState::Idle);
    return false;
}

void Autoplay::Runner(platform::World& world, const game::PlayerController& runner, const game::EX_GameManager& manager)
{
    platform::Input& input = world.GetInput();
    const platform::Vec2 screen = input.ScreenSize();
    if (manager.state == game::STATE::Play)
    {
        const platform::Vec3 at = runner.Xform().Position();
        const float target = _runner.SteerTarget(world, at);
        const platform::Vec2 anchor = kAnchor * screen;
        if (!_fingerDown)
        {
            input.FeedPointerDown(anchor);
            _fingerDown = true;
            _runnerFinger = anchor.x;
            return;
        }
        _runnerFinger += game::RunnerAutoplay::DragPixels(runner, at.x, target);
        // A thumb runs out of screen: past a quarter of it the finger lifts and comes down in the middle again.
        if (std::fabs(_runnerFinger - anchor.x) > screen.x * 0.25f)
        {
            Lift(world);
            return;
        }
        input.FeedPointerMove(platform::Vec2(_runnerFinger, anchor.y));
        return;
    }
    Lift(world);
    if ((manager.state == game::STATE::Win || manager.state == game::STATE::Lose) && !_runnerEnded)
    {
        _runnerEnded = true;
        ++_progress.runnerRuns;
        _progress.runnerWins += manager.state == game::STATE::Win ? 1 : 0;
    }
    // Panels scale and fade in, and a bought upgrade refreshes the cards: one tap, then a moment to look.
    if (_tapWait > 0)
    {
        --_tapWait;
        return;
    }
    _tapWait = 30;
    platform::Vec2 where(0);
    if (manager.state == game::STATE::Pause)
    {
        if (game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance())
        {
            const game::Incremental* cheapest = nullptr;
            for (const game::Incremental& inc : upgrades->IncrementalList)
            {
                if (upgrades->IsAvailable(inc) && ScreenCentre(inc.EnabledBtn.Get(), where) &&
                    (!cheapest || inc.currentCost < cheapest->currentCost))
                {
                    cheapest = &inc;
                }
            }
            if (cheapest && ScreenCentre(cheapest->EnabledBtn.Get(), where) &&
                TapPurchase(world, where, cheapest->ID, cheapest->level))
            {
                return;
            }
        }
        _lastTapId.clear();
        // The start screen is one button; its upper half is clear of the upgrade cards.
        Tap(world, platform::Vec2(0.5f, 0.6f) * screen);
        return;
    }
    // The end panels: the reward and the next level after a win; after a loss, past the second chance to a new try.
    std::vector<platform::Button*> buttons;
    world.FindObjectsOfType(buttons);
    for (const char* op : {"ShowReward", "NextLevelButton", "SkipButton", "ReplayButton"})
    {
        for (const platform::Button* b : buttons)
        {
            const bool calls = std::any_of(b->onClick.begin(), b->onClick.end(),
                                           [op](const platform::EventBinding& e) { return e.op == op; });
            if (calls && b->IsActiveAndEnabled() && ScreenCentre(&b->Object(), where))
            {
                Tap(world, where);
                return;
            }
        }
    }
}

void Autoplay::Steer(platform::World& world, const platform::Vec3& dir, bool dome)
{
    platform::Input& input = world.GetInput();
    const platform::Vec2 screen = input.ScreenSize();
    const platform::Vec2 anchor = kAnchor * screen;
    const float length = glm::length(dir);
    if (length < 1e-4f)
    {
        Lift(world);
        return;
    }
    platform::Vec3 stick = dir / length;
    if (!dome)
    {
        // Outdoors the joystick is turned by the camera's heading; undo the turn.
        const platform::Camera* camera = platform::Camera::Main();
        const float heading = camera ? game::PlayerJoystickController::CameraHeading(camera->Xform().Forward()) : 0.0f;
        stick = platform::EulerDegrees(platform::Vec3(0, -heading, 0)) * stick;
    }
    if (!_fingerDown)
    {
        input.FeedPointerDown(anchor);
        _fingerDown = true;
        _anchor = anchor;
        return;
    }
    const float drag = dome ? kDomeDrag : kRunDrag;
    input.FeedPointerMove(_anchor + platform::Vec2(stick.x, stick.z) * drag);
}

void Autoplay::Lift(platform::World& world)
{
    if (_fingerDown)
    {
        world.GetInput().FeedPointerUp();
        _fingerDown = false;
    }
}

void Autoplay::Tap(platform::World& world, platform::Vec2 pixels)
{
    Lift(world);
    world.GetInput().FeedPointerDown(pixels);
    _tapUp = true;
}

bool Autoplay::TapPurchase(platform::World& world, platform::Vec2 where, const std::string& id, int level)
{
    if (id == _lastTapId && level == _lastTapLevel)
    {
        return false;
    }
    _lastTapId = id;
    _lastTapLevel = level;
    Tap(world, where);
    return true;
}

} // namespace app
