#pragma once

#include "platform/core/component.h"
#include "platform/core/tween.h"

namespace game
{

/// The one time manager of a scene: fixes the frame rate, and its transform is the target of every timed wait.
class EX_TimeManager : public platform::Component
{
public:
    static constexpr int kTargetFrameRate = 60;

    /// The time manager made last (a second one replaces the first), or null when it is gone.
    static EX_TimeManager* Instance() { return _instance.Get(); }

    /// Becomes Instance and sets the target frame rate to 60.
    void OnCreated() override;

private:
    static inline platform::Handle<EX_TimeManager> _instance;
};

/// Runs `action` after `seconds` of scaled game time (frozen while the time scale is 0), as a move along x to 0
/// of the time manager's transform; `id` lets the wait be killed or completed by id, and killing the time
/// manager's tweens drops every wait. Without a time manager the wait is a plain delay with the same id.
/// Returns the tween for further options (an inert one when no world exists).
platform::Tween TimedWait(float seconds, platform::Callback action, platform::TweenId id = {});

} // namespace game
