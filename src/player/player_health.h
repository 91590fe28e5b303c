#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <string_view>
#include <vector>

namespace platform
{
class Image;
class MeshRenderer;
class LineRenderer;
} // namespace platform

namespace game
{

/// The character's health: a pool of the base health plus the Armor stat, a bar over the head that shows while
/// the character is being hurt, a red flash on every hit and a grey-out at death, which raises OnPlayerDead.
class PlayerHealthController : public platform::Component
{
public:
    /// The id of the pending colour restore of a red flash.
    static constexpr std::string_view kColorTweenId = "playerColor";
    static constexpr float kFlashSeconds = 0.2f;
    /// Seconds the bar stays up after the last hit.
    static constexpr float kBarStay = 2.0f;
    static constexpr float kBarScaleSeconds = 0.5f;
    /// The smallest pool: a hit still takes from something, and clamping into the pool stays defined.
    static constexpr float kMinPool = 1.0f;

    // Designer fields.
    float _maxHealth = 100;
    /// The bar's fill; its parent object is the frame that scales in and out.
    platform::Handle<platform::Image> _healthBar;

    /// Reads the Armor stat afresh and keeps it.
    float armor();
    /// The full pool: base health plus armour, never below one point (tuning may push the armour far below zero).
    float maxHealth();
    float CurrentHealth() const { return _currentHealth; }
    bool HealthBarActive() const { return _healthBarActive; }

    /// A hit: shows the bar, flashes the character red, plays the hit effect and animation, and takes `damage`
    /// from the pool (kept in [0, pool]); at 0 the character dies.
    void TakeDamage(float damage);
    /// Scales the bar in when hidden, and (re)schedules its hiding 2 s from now.
    void ShowHealthBar();
    /// Scales the bar out when shown.
    void HideHealthBar();
    /// Greys the character out, plays the failure haptic and the death animation, raises OnPlayerDead.
    void Die();

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    struct SavedColor
    {
        platform::Handle<platform::MeshRenderer> mesh;
        platform::Handle<platform::LineRenderer> line;
        int slot = 0;
        platform::Color color{1};
    };
    /// Sets every material of the character's renderers (particles aside) to `color`, saving the old ones when
    /// `save` is set.
    void PaintAll(const platform::Color& color, bool save);
    void RestoreColors();
    platform::GameObject* BarFrame() const;

    float _armor = 0;
    float _currentHealth = 0;
    bool _healthBarActive = true;
    std::vector<SavedColor> _saved;
    std::vector<platform::MeshRenderer*> _meshScratch;
    std::vector<platform::LineRenderer*> _lineScratch;
};

/// The death sequence of the open world: GameOver at once, then the half-dark screen, the panel and OnOxygenEmpty
/// after 1 s, then the fade to black and the reload of the stored scene.
class PlayerDeadController : public platform::Component
{
public:
    static constexpr float kPanelDelay = 1.0f;
    static constexpr float kFadeDelay = 1.0f;

    // Designer fields.
    platform::Handle<platform::Image> _sceneChange;
    platform::ObjectRef _completePanel;

    /// The sequence (OnPlayerDead).
    void OnPlayerDead();

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace game
