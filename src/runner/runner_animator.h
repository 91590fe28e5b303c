#pragma once

#include "platform/core/component.h"

namespace game
{

/// Mirrors the runner's motion on its model's animator: the bool "Running" is on while the game is in Play and
/// the runner's body moves.
class RunnerAnimator : public platform::Component
{
public:
    /// Sets "Running" each frame when it changes.
    void OnFrame() override;

private:
    bool _running = false;
    bool _set = false;
};

} // namespace game
