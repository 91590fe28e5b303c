#include "app/autoplay.h"

#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/incremental_manager.h"
#include "economy/sell_station.h"
#include "economy/shop_stations.h"
#include "economy/station_trigger.h"
#include "framework/ex_game_manager.h"
#include "framework/save_keys.h"
#include "loot/chest_controller.h"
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
#include "player/player_joystick_controller.h"
#include "player/scene_fade.h"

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
    }
    if (world.Clock().time >= _nextTrack)
    {
        _nextTrack = world.Clock().time + 0.5;
        Track(world);
    }
    if (Shops(world))
    {
        return;
    }
    const game::EX_GameManager* manager = world.FindObjectOfType<game::EX_GameManager>();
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
    const game::PlayerJoystickController* movement = world.FindObjectOfType<game::PlayerJoystickController>();
    if (movement && movement->State() == game::PlayerState::Idle)
    {
        _progress.domes.emplace(world.ActiveSceneIndex(), world.Clock().time);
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
    if (suitOpen)
    {
        if (game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance())
        {
            const game::Incremental* cheapest = nullptr;
            for (const game::Incremental& inc : upgrades->IncrementalList)
            {
                // A locked upgrade (the laser, the jetpack, before they are won) takes the money it cannot use.
                const platform::GameObject* lock = inc.lockIcon.Get();
                const bool locked = lock && lock->ActiveInHierarchy();
                if (!locked && upgrades->IsAvailable(inc) && ScreenCentre(inc.EnabledBtn.Get(), where) &&
                    (!cheapest || inc.currentCost < cheapest->currentCost))
                {
                    cheapest = &inc;
                }
            }
            if (cheapest && ScreenCentre(cheapest->EnabledBtn.Get(), where) &&
                !(cheapest->ID == _lastTapId && cheapest->level == _lastTapLevel))
            {
                _lastTapId = cheapest->ID;
                _lastTapLevel = cheapest->level;
                Tap(world, where);
                return true;
            }
        }
    }
    _lastTapId.clear();
    if (ScreenCentre(ButtonCalling(panel, suitOpen ? "CloseSuitShop" : "CloseGunShop"), where))
    {
        Tap(world, where);
    }
    return true;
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
            if (!oxygen || oxygen->oxygen() >= walk / speed + kOxygenMargin)
            {
                _goal = Goal::Cross;
                WalkTo(world, player, trigger->Xform().Position(), 0.2f);
                return;
            }
        }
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
        }
        if (WalkTo(world, player, best->Xform().Position(), reach))
        {
            // In reach: stand and let the gun or the beam work.
            Lift(world);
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

/// True when some upgrade of the suit shop can be bought now.
bool CanBuyAnUpgrade()
{
    const game::EX_IncrementalManager* upgrades = game::EX_IncrementalManager::Instance();
    if (!upgrades)
    {
        return false;
    }
    for (const game::Incremental& inc : upgrades->IncrementalList)
    {
        if (upgrades->IsAvailable(inc))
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
    if (!pad && !_shopped && CanBuyAnUpgrade())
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
            if (_stationTime > 8.0f)
            {
                // A station that gives nothing more: leave it be for this visit.
                _shopped = true;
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
    const platform::Vec3 next = _pathStep < _path.size() ? _path[_pathStep] : target;
    Steer(world, Flat(next - here),
          player.GetComponent<game::PlayerJoystickController>()->State() == game::PlayerState::Idle);
    return false;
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

} // namespace app
