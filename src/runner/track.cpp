/*
 * Each frame one component places its object by its target, or by the player when no target
 * resolves, and the other turns the player's z into a progress bar value. Either skips the frame
 * while an object it needs is missing.
 */
#include "runner/track.h"

#include "framework/ex_game_manager.h"
#include "framework/ex_ui_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

#include <algorithm>

namespace game
{

namespace
{

const platform::GameObject* Player()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    return manager ? manager->player.Get() : nullptr;
}

} // namespace

void TrackFollower::OnFrame()
{
    const platform::GameObject* followed = target.Get();
    if (!followed)
    {
        followed = Player();
    }
    if (!followed)
    {
        return;
    }
    const platform::Vec3 p = followed->Xform().Position();
    platform::Transform& t = Xform();
    // The height stays the object's own. With a share of 0.35, a target at x 2 gives x 0.7.
    t.SetPosition(platform::Vec3(p.x * sideShare, t.Position().y, p.z));
}

void TrackProgress::OnFrame()
{
    const platform::GameObject* runner = Player();
    const platform::GameObject* end = finish.Get();
    // The scene's own shell, looked for once: a shell made from nothing would have no bar to fill.
    if (!_uiLooked)
    {
        _uiLooked = true;
        if (EX_UIManager* found = GetWorld().FindObjectOfType<EX_UIManager>())
        {
            _ui = found->Self<EX_UIManager>();
        }
    }
    EX_UIManager* ui = _ui.Get();
    if (!runner || !end || !ui)
    {
        return;
    }
    const float start = Xform().Position().z;
    const float way = end->Xform().Position().z - start;
    // Negated so that a NaN length returns here too and never reaches std::clamp.
    if (!(way > 0))
    {
        return;
    }
    ui->UpdateProgressBar(std::clamp(runner->Xform().Position().z - start, 0.0f, way), way);
}

} // namespace game
