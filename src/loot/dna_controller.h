#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class UiRect;
}

namespace game
{

/// A DNA token on the screen, placed by a scene or a template: it pulses, rises up the screen, then flies into
/// the ledger's DNA icon and credits one DNA there.
class DnaController : public platform::Component
{
public:
    static constexpr float kPulseSeconds = 0.1f;
    /// Canvas units per second.
    static constexpr float kRiseSpeed = 2000;
    /// How far above the icon it rises before it turns to it, canvas units.
    static constexpr float kRiseAbove = 200;
    static constexpr float kMaxDelay = 0.2f;
    static constexpr float kFlySeconds = 0.5f;

    // Designer field.
    /// The part that pulses.
    platform::ObjectRef _background;

    /// Its own rectangle and the DNA icon's.
    void OnCreated() override;
    /// The pulse: twice the size and back; then it rises.
    void OnFirstFrame() override;
    /// The rise, until it is well above the icon.
    void OnFrame() override;
    /// The flight to the icon after a short random delay, then the credit; the token goes.
    void GoToDna();

    bool Moving() const { return _move; }

private:
    void FindIcon();

    platform::Handle<platform::UiRect> _rectTransform;
    platform::Handle<platform::UiRect> _dnaIconRect;
    bool _move = false;
};

} // namespace game
