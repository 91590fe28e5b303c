/*
 * Picks one of three obstacle objects, shows or hides each by its own flag, and hands the picked
 * one to an endless tween. The work is done at the first enable; later ones return early, so no
 * second slide is started on the same transform.
 */
#include "runner/obstacle_rl.h"

#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "runner/runner_random.h"

namespace game
{

void ObstacleRL::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    // Wall outranks Spike; with neither set, the saw is picked whatever Saw says.
    _selectedObstacle = Wall ? WallObs : (Spike ? SpikeObs : SawObs);
    if (platform::GameObject* o = WallObs.Get())
    {
        o->SetActive(Wall);
    }
    if (platform::GameObject* o = SpikeObs.Get())
    {
        o->SetActive(Spike);
    }
    if (platform::GameObject* o = SawObs.Get())
    {
        o->SetActive(Saw);
    }
    const int side = runner_random::Int(0, 1);
    const float delay = runner_random::Float(kMinDelay, kMaxDelay);
    platform::GameObject* selected = _selectedObstacle.Get();
    if (!selected)
    {
        return;
    }
    // Side 1 slides from -3 to 3, side 0 from 3 to -3.
    const float from = side == 1 ? -kSide : kSide;
    selected->Xform().SetLocalPosition(platform::Vec3(from, 0, 0));
    GetWorld()
        .Tweens()
        .LocalMoveX(selected->Xform(), -from, kCrossTime)
        .SetEase(platform::Ease::InOutQuad)
        .SetLoops(-1, platform::LoopType::Yoyo)
        .SetDelay(delay);
}

} // namespace game
