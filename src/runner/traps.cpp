#include "runner/traps.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

void Traps::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    platform::Transform& t = Xform();
    const platform::Handle<Traps> self = Self<Traps>();
    // The start delay is a scale of the trap to the scale it already has: a tween on the trap itself, so it ends
    // with the trap.
    GetWorld()
        .Tweens()
        .Scale(t, t.LocalScale(), startDelay)
        .OnComplete(
            [self]
            {
                Traps* trap = self.Get();
                if (trap && !trap->Phases.empty())
                {
                    trap->PhaseController();
                }
            });
}

void Traps::PhaseController()
{
    if (Phases.empty())
    {
        return;
    }
    if (phaseCount >= static_cast<int>(Phases.size()) || phaseCount < 0)
    {
        phaseCount = 0;
    }
    const Phase phase = Phases[static_cast<size_t>(phaseCount)];
    ++phaseCount;

    platform::TweenEngine& tweens = GetWorld().Tweens();
    platform::Transform& t = Xform();
    const platform::Handle<Traps> self = Self<Traps>();
    const float pause = phase.delay;
    auto then = [self, pause]
    {
        if (Traps* trap = self.Get())
        {
            trap->Pause(pause);
        }
    };
    switch (phase.mode)
    {
    case mode::rotate:
        tweens.Rotate(t, phase.vector, phase.time).SetRelative().SetEase(phase.easeType).OnComplete(then);
        break;
    case mode::move:
        tweens.Move(t, t.Position() + phase.vector, phase.time).SetEase(phase.easeType).OnComplete(then);
        break;
    case mode::explode:
        break;
    }
}

void Traps::Pause(float seconds)
{
    platform::Transform& t = Xform();
    const platform::Handle<Traps> self = Self<Traps>();
    // The pause is a move of the trap to where it already is along x, so it too ends with the trap.
    GetWorld()
        .Tweens()
        .MoveX(t, t.Position().x, seconds)
        .OnComplete(
            [self]
            {
                if (Traps* trap = self.Get())
                {
                    trap->PhaseController();
                }
            });
}

} // namespace game
