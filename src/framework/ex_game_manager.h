#pragma once

#include "framework/game_manager.h"
#include "platform/core/handle.h"

#include <string_view>

namespace platform
{
class GameObject;
class Image;
class Transform;
} // namespace platform

namespace game
{

class LevelEnd;

/// The game's own manager: the guarded win and loss, the stage counter, the two shop panels, ragdoll switching,
/// and the scene references other components read (the player, the canvas, the shops, the fly-in templates).
class EX_GameManager : public GameManager<EX_GameManager>
{
public:
    static constexpr std::string_view kTypeName = "EX_GameManager";

    // Designer fields.
    /// Stages in the scene; the last NextStage() wins.
    int stageCount = 1;
    /// Hidden when the manager is first enabled.
    platform::ObjectRef Banner;
    /// The player character.
    platform::ObjectRef player;
    /// Parent of the 2D money fly-ins.
    platform::ObjectRef canvas;
    /// Hidden by the camera manager when play begins.
    platform::ObjectRef domeOutSide;
    /// The shop panels; each one's first child carries the backdrop image whose alpha fades.
    platform::ObjectRef suitShop;
    platform::ObjectRef gunShop;
    /// Fly-in templates of the currency conversions.
    platform::ObjectRef dnaTemplate;
    platform::ObjectRef moneyTemplate;
    platform::ObjectRef gemTemplate;
    platform::ObjectRef dnaTemplate3d;
    platform::ObjectRef moneyTemplate3d;
    platform::ObjectRef keyTemplate;
    platform::ObjectRef fuelCarTemplate;
    /// The boss health fill.
    platform::Handle<platform::Image> bossFilbar;
    /// The boss health bar, shown when a boss fight begins.
    platform::ObjectRef bossHealthBar;

    /// Set by the runner's level end when it starts; read by the finish walls.
    platform::Handle<LevelEnd> levelEnd;

    /// Hides Banner.
    void OnFirstEnabled() override;

    /// Ignored while the state is Win or Lose (GameOver does not block it), so the panel and reward show once.
    void Win() override;
    /// Ignored while the state is Win or Lose, so the game-over panel shows once.
    void Lose() override;

    /// state = Play, then the cheat buttons, upgrade buttons and currency counters slide away.
    void StartGame();
    /// Raises OnPlayerStartMove.
    void StatePlay();
    /// Moves to the next stage, or on the last one finishes the stage row and wins.
    void NextStage();

    /// Shows the shop, refreshes the upgrade buttons, scales it in, then fades its backdrop in.
    void OpenSuitShop();
    /// The same for the gun shop.
    void OpenGunShop();
    /// Fades the backdrop out and scales the shop to 0, then deactivates it. Ignored while either shop closes.
    void CloseSuitShop();
    /// The same for the gun shop, under the same latch.
    void CloseGunShop();

    /// Every rigid body in the hierarchy physical, the animator off, and the parent's own body kinematic again.
    void CharacterRagdoll(platform::Transform& characterParent);
    /// The mirror: every body kinematic, the animator on, the parent's own body physical.
    void CharacterUnRagdoll(platform::Transform& characterParent);

    /// Index of the current stage, from 0.
    int CurrentStageIndex() const { return currentStageIndex; }
    /// True while a shop is closing.
    bool ClosingShop() const { return _closingShop; }

private:
    void OpenShop(platform::GameObject& panel);
    void CloseShop(platform::GameObject& panel);

    int currentStageIndex = 0;
    /// The one close latch of both shops, and the panel whose close holds it.
    bool _closingShop = false;
    platform::ObjectRef _closingPanel;
};

} // namespace game
