#pragma once

#include "platform/core/component.h"
#include "runner/interactable.h"

namespace game
{

/// A line across the track between two sections: the first time the runner crosses it, the stage row moves on
/// (EX_GameManager::NextStage). Place one fewer than the scene's stages, so that the last stage ends at the
/// finish road and not in a win of its own.
class StageTrigger : public platform::Component, public IInteractable
{
public:
    /// Advances the stage once; later crossings do nothing.
    void Interact() override;

    bool Passed() const { return _passed; }

private:
    bool _passed = false;
};

} // namespace game
