#pragma once

#include "framework/singleton.h"
#include "platform/core/handle.h"

#include <string_view>
#include <vector>

namespace platform
{
class GameObject;
} // namespace platform

namespace game
{

/// The introduction of a dome scene: from the outside view to the play view, then, when the player has met ore
/// without a laser or first reached a jetpack zone outdoors, a look at the gate that tells of it, and then play.
/// The outside view plays on the first load since the application started or since the player entered another
/// dome; later loads of the same dome skip it. A gate once revealed stays revealed at a third of a unit's scale.
class EX_CameraManager : public Singleton<EX_CameraManager>
{
public:
    static constexpr std::string_view kTypeName = "EX_CameraManager";
    /// Camera positions by index.
    static constexpr int kOpeningView = 0;
    static constexpr int kPlayView = 1;
    static constexpr int kLaserGateView = 2;
    static constexpr int kJetpackGateView = 3;
    /// Seconds from the first frame to the play view on an opening load.
    static constexpr float kOpeningSeconds = 1.0f;
    /// Seconds from the play view to play when no gate is shown.
    static constexpr float kPlayDelay = 1.0f;
    /// Seconds before a gate's view is taken, then seconds it is looked at.
    static constexpr float kGateLookDelay = 2.0f;
    static constexpr float kGateLookSeconds = 3.0f;
    /// A revealed gate's local scale on every axis, and the seconds it takes to get there.
    static constexpr float kRevealedScale = 0.3f;
    static constexpr float kRevealSeconds = 1.0f;

    // Designer fields.
    /// The gates inside the dome; either may be missing.
    platform::ObjectRef _laserGate;
    platform::ObjectRef _jetpackGate;
    /// 0 the opening view, 1 the play view, 2 the laser gate's view, 3 the jetpack gate's view.
    std::vector<platform::ObjectRef> CameraPositions;

    /// The play view; then a pending gate, or play a second later.
    void MoveCamera();
    /// Reveals the laser gate (stored as shown at once), looks at it, then play.
    void LookAtLaserGate();
    /// The same for the jetpack gate.
    void LookAtJetpackGateGate();
    /// Only the play view, the state Play, the outside view hidden.
    void StartGame();

    void OnFirstFrame() override;

private:
    /// The gate the stored key asks to reveal now: the laser's first, then the jetpack's; a gate the dome does not
    /// have is left for a dome that has it.
    bool LaserGatePending() const;
    bool JetpackGatePending() const;
    void RevealGate(platform::GameObject* gate, std::string_view key, int view);
    void ShowOnly(int view);
    void ShowPosition(int view, bool on);
    void HideOutside();
};

} // namespace game
