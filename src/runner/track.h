#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game
{

class EX_UIManager;

/// Keeps its object level with the runner along the track, and a share of the way towards the runner across it:
/// the follow camera's target, so that the view stays on the track while the runner steers to its edges.
class TrackFollower : public platform::Component
{
public:
    // Designer fields.
    /// The object followed; the game manager's player when not set.
    platform::ObjectRef target;
    /// Share of the target's x the follower takes (0 stays on the track's middle line, 1 follows it fully).
    float sideShare = 0.35f;

    /// Moves to the target's z (and its share of x) every frame.
    void OnFrame() override;
};

/// Feeds the UI shell's progress bar with how far the runner has come from this object towards `finish`.
class TrackProgress : public platform::Component
{
public:
    // Designer fields.
    /// Where the bar is full (the finish road's start).
    platform::ObjectRef finish;

    /// UpdateProgressBar(runner's way so far, the whole way) every frame while there is a way to go.
    void OnFrame() override;

private:
    platform::Handle<EX_UIManager> _ui;
    bool _uiLooked = false;
};

} // namespace game
