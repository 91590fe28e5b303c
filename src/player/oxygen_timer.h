#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string_view>

namespace platform
{
class Image;
class Label;
} // namespace platform

namespace game
{

/// The tank outside the domes: counts the oxygen down by the scaled frame time once the character starts to move,
/// blinks and throbs the HUD figure from 5 seconds left, and at 0 ends the attempt (GameOver, the fade, the
/// out-of-oxygen panel, OnOxygenEmpty, then the reload of the stored scene). Entering a boss area or a dome, or
/// dying, closes it for the rest of the scene.
class OxygenTimer : public platform::Component
{
public:
    /// The id of the pending steps of the empty tank; CloseTimer kills them.
    static constexpr std::string_view kTweenId = "OxygenTimer";
    /// Seconds left at which the warning starts (inclusive).
    static constexpr float kWarningLevel = 5.0f;
    /// Seconds between the tank running dry and the fade, panel and OnOxygenEmpty.
    static constexpr float kEmptyDelay = 0.5f;
    /// Seconds the half-dark screen and the panel stay before the fade to black.
    static constexpr float kPanelStay = 1.0f;

    // Designer fields.
    /// Shows the amount; its parent object is the visible widget.
    platform::Handle<platform::Label> _oxygenText;
    platform::ObjectRef _outOfOxygenPanel;
    /// Full-screen image faded to black at the end.
    platform::Handle<platform::Image> _sceneChange;

    /// Seconds of oxygen left.
    float oxygen() const { return _oxygen; }
    /// Stores the amount and writes it on the label with one decimal ("13.9").
    void SetOxygen(float value);
    /// True while the countdown runs.
    bool IsCounting() const { return _startTimer; }

    /// The countdown runs (OnPlayerStartMove).
    void OnPlayerStartMove();
    /// The countdown stops, keeping the amount (OnPlayerStopMove).
    void OnPlayerStopMove();
    /// Deactivates this object for good in this scene and kills the pending "OxygenTimer" steps
    /// (OnPlayerEnterBossArea, OnPlayerEnterDome, OnPlayerDead).
    void CloseTimer();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Warn(float dt);
    void TankEmpty();
    void EmptySequence();

    float _oxygen = 0;
    bool _startTimer = false;
};

} // namespace game
