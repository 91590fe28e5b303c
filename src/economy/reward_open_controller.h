#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game
{

/// The displays of a won reward: one object switched on when the jetpack is won, one when the laser is.
class RewardOpenController : public platform::Component
{
public:
    // Designer fields.
    platform::ObjectRef _jetpack;
    platform::ObjectRef _laser;

    /// Subscribes to OnJetpackActive and OnLaserActive.
    void OnEnabled() override;
    void OnDisabled() override;

    /// Switches the jetpack display on.
    void OnJetpackActive();
    /// Switches the laser display on.
    void OnLaserActive();
};

} // namespace game
