#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/tween.h"

#include <cstdint>
#include <vector>

namespace game
{

/// What a trap phase does.
enum class mode : int32_t
{
    rotate = 0,
    move = 1,
    /// Nothing: the phase chain stops there.
    explode = 2,
};

/// One step of a trap, edited in the scene.
struct Phase
{
    using SceneStruct = void;

    game::mode mode = game::mode::rotate;
    /// Degrees about the world axes for rotate, an offset for move.
    platform::Vec3 vector{0};
    /// Seconds the rotation or move takes.
    float time = 1;
    platform::Ease easeType = platform::Ease::OutQuad;
    /// Seconds of pause after the phase.
    float delay = 0;
};

/// A trap that plays a looping list of rotate and move phases, each with its own ease and pause, after a start
/// delay; an explode phase ends the loop. Runs on its own from the moment it exists.
class Traps : public platform::Component
{
public:
    // Designer fields.
    std::vector<Phase> Phases;
    /// Seconds before the first phase.
    float startDelay = 0;

    /// The first time: waits startDelay, then starts the first phase.
    void OnEnabled() override;

    /// Runs the next phase, wrapping to the first after the last.
    void PhaseController();

    /// Index of the next phase.
    int PhaseCount() const { return phaseCount; }

private:
    void Pause(float seconds);

    int phaseCount = 0;
    bool _firstEnableDone = false;
};

} // namespace game
