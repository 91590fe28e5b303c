#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class KeyValueStore;
} // namespace platform

namespace game
{

/// The first-dome tutorial: three hints shown in turn (walk out, sell DNA, visit the suit shop) by the stored stage
/// "FirstDomeTutorial", which only ever moves forward one step at a time.
class TutorialManager : public platform::Component
{
public:
    /// The stages: 0 a new player, 1 the dome entered from outside, 2 the first DNA sold, 3 the suit shop visited.
    static constexpr int kNotStarted = 0;
    static constexpr int kDomeEntered = 1;
    static constexpr int kFirstDnaSold = 2;
    static constexpr int kSuitShopVisited = 3;

    // Designer fields: the hints of stages 0, 1 and 2.
    platform::ObjectRef _exitTutorial;
    platform::ObjectRef _dnaTutorial;
    platform::ObjectRef _suitShopTutorial;

    /// The stored stage; a stage below 0 (never written by the game) reads as a new player's.
    static int Stage(const platform::KeyValueStore& store);
    /// Stores `from` + 1 when the stage (as Stage reads it) is `from`; true when it did. Never skips or goes back.
    static bool AdvanceStage(platform::KeyValueStore& store, int from);

    /// Subscribes to OnFirstDnaSell and OnFirstUpgradeBuy.
    void OnEnabled() override;
    void OnDisabled() override;
    /// Shows the hint of the stored stage: stage 0 the exit, 1 the DNA sale, 2 the suit shop, later none.
    void OnFirstFrame() override;

    /// Exit and DNA hints off, suit-shop hint on.
    void OnFirstDnaSell();
    /// Every hint off.
    void OnFirstUpgradeBuy();
};

} // namespace game
