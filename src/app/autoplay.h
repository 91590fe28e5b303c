#pragma once

#include "app/autoplay_nav.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <map>
#include <string>
#include <vector>

namespace platform
{
class GameObject;
class World;
} // namespace platform

namespace app
{

/// Plays the game by itself through the controls a player has: a finger on the joystick zone that steers, lifts
/// to stand in a station or a chest, and taps the shops' buttons. Outdoors it walks to creatures, ore (with the
/// laser), pickups and chests on its island, turns back to the dome door before its oxygen runs out, and crosses to
/// the next island and dome when the crossing is open; in a dome it sells, buys the upgrades it can afford and
/// walks out. It sees the world as a player does, through the scene's objects; it never sets game state itself.
/// Headless runs are deterministic: the same store and seed play the same game.
class Autoplay
{
public:
    /// Seconds of oxygen kept in hand beyond the walk back to the dome.
    static constexpr float kOxygenMargin = 3.0f;

    /// Feeds this frame's finger (call before the frame is stepped).
    void Step(platform::World& world);

    /// How far it got, for the summary: the scene, the upgrades bought, the money, and the game time of the first
    /// sale, the first upgrade, the first boss killed and each dome reached (-1: not yet).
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
        Station,
        Exit,
    };

    void NewScene(platform::World& world);
    void Outdoors(platform::World& world, platform::GameObject& player);
    void InDome(platform::World& world, platform::GameObject& player);
    void Track(platform::World& world);
    /// Works an open shop the way a finger does: taps the cheapest upgrade it can afford, then the close button.
    /// False when no shop is open.
    bool Shops(platform::World& world);

    /// Walks towards `target` along the grid's path (replanned when the target moves or the walk stalls); true
    /// once within `reach`.
    bool WalkTo(platform::World& world, platform::GameObject& player, const platform::Vec3& target, float reach);
    /// The finger steers the character along world direction `dir` (flat, any length).
    void Steer(platform::World& world, const platform::Vec3& dir, bool dome);
    void Lift(platform::World& world);
    /// A tap at window pixels: down this frame, up the next.
    void Tap(platform::World& world, platform::Vec2 pixels);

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
    /// This dome visit's suit shop has been worked (or its station gave nothing).
    bool _shopped = false;
    float _stationTime = 0;
    double _nextTrack = 0;
    float _startMoney = -1;
    Progress _progress;
};

} // namespace app
