#pragma once

#include "app/autoplay_nav.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "runner/runner_autoplay.h"

#include <map>
#include <string>
#include <vector>

namespace platform
{
class GameObject;
class World;
} // namespace platform

namespace game
{
class EX_GameManager;
class PlayerController;
} // namespace game

namespace app
{

/// Plays the game by itself through the controls a player has: a finger on the joystick zone that steers, lifts
/// to stand in a station or a chest, and taps the shops' buttons. Outdoors it walks to creatures, ore (with the
/// laser), pickups and chests on its island, turns back to the dome door before its oxygen runs out, and crosses to
/// the next island and dome when the crossing is open, and goes into a boss's yard when its gun and health look
/// strong enough (after a lost fight, only once they have grown past what that fight showed was lacking); in a dome
/// it sells, buys what it can afford (gun power while a boss bars the way, else the cheapest suit upgrade) and walks
/// out. It sees the world as a player does, through the scene's objects; it never sets game state itself. Headless
/// runs are deterministic: the same store and seed play the same game.
class Autoplay
{
public:
    /// Seconds of oxygen kept in hand beyond the walk back to the dome.
    static constexpr float kOxygenMargin = 3.0f;

    /// Feeds this frame's finger (call before the frame is stepped).
    void Step(platform::World& world);

    /// A gun's damage × shots per second × the character's full health: how long a fight it can stand and how
    /// much it deals meanwhile. The first visit to a boss waits for this much.
    static constexpr float kFirstTryPower = 700.0f;

    /// How far it got, for the summary: the scene, the upgrades bought, the money, and the game time of the first
    /// sale, the first upgrade, each boss killed, each dome reached and the runner (-1: not yet).
    struct Progress
    {
        int scene = -1;
        int upgrades = 0;
        float money = 0;
        double firstSale = -1;
        double firstUpgrade = -1;
        double firstBossKill = -1;
        /// Build index of each dome scene reached, with the game time it was first entered.
        std::map<int, double> domes;
        /// Build index of each scene whose boss was killed, with the game time of the kill.
        std::map<int, double> bossKills;
        /// Boss fights lost (the character died in the yard).
        int bossFightsLost = 0;
        double runner = -1;
        /// Runner levels played to their end, and those of them won.
        int runnerRuns = 0;
        int runnerWins = 0;
    };
    const Progress& Report() const { return _progress; }

private:
    enum class Goal
    {
        None,
        Wait,
        Gather,
        Home,
        Cross,
        Onward,
        Boss,
        Station,
        Exit,
    };

    void NewScene(platform::World& world);
    void Outdoors(platform::World& world, platform::GameObject& player);
    void InDome(platform::World& world, platform::GameObject& player);
    void Track(platform::World& world);
    /// The runner stage: on its start screen it buys the cheapest upgrade it can afford, then taps to play; in the
    /// run it drags towards the best gate of each row; at the end it taps the way on (the next level, or again).
    void Runner(platform::World& world, const game::PlayerController& runner, const game::EX_GameManager& manager);
    /// Works an open shop the way a finger does: in the suit shop it taps the cheapest upgrade it can afford, in
    /// the gun shop the card that adds the most damage per second for its price, then the close button. False when
    /// no shop is open.
    bool Shops(platform::World& world);
    /// The gun card to buy now, or null: the first step towards the gun row that adds the most damage per second
    /// per coin, when that step is affordable. `price` is that step's price (-1: nothing to gain), `worth` the
    /// power the row adds per coin.
    platform::GameObject* BestGunBuy(platform::World& world, float& price, float& worth) const;
    /// The power one more level of armour adds per coin.
    float ArmorWorth() const;
    /// Money the suit shop leaves alone for what is wanted more.
    float SuitSavings() const;
    /// True for a suit upgrade that goes first: armour while a boss bars the way and it is the better buy than the
    /// gun; the beam and the tank while a wall of deposits does; the tank while a crossing is too far for it.
    bool Wanted(const std::string& id) const;
    /// True when the scene ahead has a wall of deposits on the way on that it has not got through.
    bool WallAhead() const;
    /// True while gun power is what holds it back: the boss of the scene ahead is not beaten and is not yet
    /// worth a try.
    bool WantsGunPower() const;
    /// The boss fight: keeps the boss inside the gun's reach and out of its own, backing off round the yard.
    void Fight(platform::World& world, platform::GameObject& player, platform::GameObject& boss);
    /// With the laser, mines the deposits that hold a wall between it and the door further on, when the tank
    /// lasts for the mining and the way on; true while it does.
    bool MineTheWay(platform::World& world, platform::GameObject& player, int island, float speed);
    /// Steps away from `at` along open ground.
    void BackOff(platform::World& world, const platform::Vec3& here, const platform::Vec3& at);
    /// True when the power it has now is worth a try at the boss of scene `scene`.
    bool ReadyFor(int scene, float power) const;

    /// Walks towards `target` along the grid's path (replanned when the target moves or the walk stalls); true
    /// once within `reach`.
    bool WalkTo(platform::World& world, platform::GameObject& player, const platform::Vec3& target, float reach);
    /// The finger steers the character along world direction `dir` (flat, any length).
    void Steer(platform::World& world, const platform::Vec3& dir, bool dome);
    void Lift(platform::World& world);
    /// A tap at window pixels: down this frame, up the next.
    void Tap(platform::World& world, platform::Vec2 pixels);
    /// Taps a purchase's button at `where` unless the last tap was this same purchase (`id` at `level`), which did
    /// not go through; true when it tapped.
    bool TapPurchase(platform::World& world, platform::Vec2 where, const std::string& id, int level);

    NavGrid _nav;
    std::vector<platform::Vec3> _path;
    size_t _pathStep = 0;
    platform::Vec3 _pathGoal{1e9f};
    platform::Vec3 _lastPos{0};
    float _stall = 0;
    float _replan = 0;
    float _rebuild = 0;

    size_t _loads = 0;
    Goal _goal = Goal::None;
    bool _fingerDown = false;
    bool _tapUp = false;
    /// Frames to let pass before the next tap (a bought upgrade refreshes the buttons, a shop scales in).
    int _tapWait = 0;
    /// The upgrade tapped last and its level then: a tap that did not raise it is not made again.
    std::string _lastTapId;
    int _lastTapLevel = -1;
    platform::Vec2 _anchor{0};
    double _sceneStart = 0;
    /// Creatures or deposits the walk could not reach, skipped for a while.
    std::map<uint64_t, double> _unreachable;
    platform::ObjectRef _target;
    /// Seconds stood in reach of the target (-1: not in reach) and its bar when that last went down.
    float _standing = -1;
    float _standingBar = 0;
    /// This dome visit's suit shop has been worked (or its station gave nothing).
    bool _shopped = false;
    float _stationTime = 0;
    double _nextTrack = 0;
    float _startMoney = -1;
    Progress _progress;

    /// What a lost fight showed: the power brought and the share of the boss's bar it emptied.
    struct BossTry
    {
        float power = 0;
        float emptied = 0;
    };
    std::map<int, BossTry> _bossTries;
    /// The fight under way in this scene: the power brought, the scene, the bar when it started.
    bool _fighting = false;
    int _fightScene = -1;
    float _fightPower = 0;
    float _fightBar = 1;
    float _lastBossBar = 1;
    platform::ObjectRef _fightBoss;
    /// Bosses killed, by the scene they stood in (learned at the kill, for the shop's choices).
    std::map<int, bool> _bossBeaten;
    /// Whether the scene had a boss standing when last played.
    std::map<int, bool> _bossAlive;
    /// The power last seen outdoors, and the outdoor scene the door of this dome leads to.
    float _power = 0;
    int _aheadScene = -1;
    /// This dome visit's gun shop has been worked.
    bool _gunShopped = false;
    /// The price of the next gun step and the damage per second per coin it leads to, as the gun shop last showed
    /// them (-1: nothing there adds any).
    float _gunNext = -1;
    float _gunWorth = 0;
    bool _gunSeen = false;
    float _dps = 0;
    float _health = 0;
    /// A dodge direction kept for a moment, so the retreat does not flip every frame.
    platform::Vec3 _dodge{0};
    float _dodgeTime = 0;
    /// Scenes where a wall of deposits stood between it and the door further on, last time it looked.
    std::map<int, bool> _wallAhead;
    /// Scenes where an open crossing on the way on was too far for a full tank, last time it looked.
    std::map<int, bool> _tankShort;
    /// This trip has gone for the wall's deposits: it sees them through.
    bool _mining = false;

    game::RunnerAutoplay _runner;
    /// Where the finger is along x while it steers the runner.
    float _runnerFinger = 0;
    /// The runner's level has ended and been counted.
    bool _runnerEnded = false;
};

} // namespace app
