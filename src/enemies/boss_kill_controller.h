#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class Image;
} // namespace platform

namespace game
{

/// The end of a boss fight: a boss's death is the end of the stage. GameOver at once; 2 s later the half-dark
/// screen, the completion panel and OnOxygenEmpty; 1 s after that the fade to black, and at its end the stored
/// stage scene loads again.
class BossKillController : public platform::Component
{
public:
    static constexpr float kPanelDelay = 2;
    static constexpr float kHalfFadeAlpha = 0.5f;
    static constexpr float kHalfFadeSeconds = 0.5f;
    static constexpr float kFadeDelay = 1;

    // Designer fields.
    /// The full-screen fade image.
    platform::Handle<platform::Image> _sceneChange;
    /// The stage completion panel.
    platform::ObjectRef _CompletePamel;

    /// The sequence (OnBossDead).
    void OnBossDead();

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace game
