/*
 * Takes damage for the character, shows it on screen and, at zero health, starts the end of the
 * run. A hit enters through TakeDamage, which shows the bar, paints the character red, lowers the
 * health within a pool that is worked out anew, and calls Die when nothing is left. The painting
 * and its undoing share one list of saved colours and one tween id, so a pending restore has to be
 * finished before anything is painted again. Die raises OnPlayerDead, which the second component
 * listens for while it is enabled, and that one runs the timed closing steps.
 */
#include "player/player_health.h"

#include "economy/player_stat_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/particle_manager.h"
#include "platform/audio/haptics.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"
#include "player/player_animator.h"
#include "player/scene_fade.h"

#include <algorithm>

namespace game
{

namespace
{

constexpr platform::Color kHitRed{1, 0, 0, 1};
constexpr platform::Color kDeadGrey{0.5f, 0.5f, 0.5f, 1};
constexpr float kHitEffectTime = 2.0f;

} // namespace

// Without a stat manager the armour counts as 0, so the pool is the base health alone.
float PlayerHealthController::armor()
{
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    _armor = stats ? stats->Armor() : 0.0f;
    return _armor;
}

float PlayerHealthController::maxHealth()
{
    // With a base of 100, an armour of 20 gives 120, while an armour of -150 gives -50 and so the
    // floor of 1.
    const float pool = _maxHealth + armor();
    // Written so that a NaN armour also gets the floor.
    return pool >= kMinPool ? pool : kMinPool;
}

// Starts full with the armour known at creation. A later change of armour moves the pool but not
// the current health, until the next hit clamps it.
void PlayerHealthController::OnCreated() { _currentHealth = maxHealth(); }

void PlayerHealthController::OnFirstFrame()
{
    // Hidden at once rather than shrunk away: a bar scaling down from full would flash over the head after every
    // load, before anything has hit the character.
    _healthBarActive = false;
    if (platform::GameObject* frame = BarFrame())
    {
        frame->Xform().SetLocalScale(platform::Vec3(0));
    }
}

// Null when the fill image is gone or has no parent, so callers test the result before scaling.
platform::GameObject* PlayerHealthController::BarFrame() const
{
    const platform::Image* fill = _healthBar.Get();
    return fill ? fill->Object().Parent() : nullptr;
}

void PlayerHealthController::ShowHealthBar()
{
    // Further hits while the bar is up skip the scale-in and only push back the hiding.
    if (!_healthBarActive)
    {
        _healthBarActive = true;
        if (platform::GameObject* frame = BarFrame())
        {
            GetWorld().Tweens().Scale(frame->Xform(), 1.0f, kBarScaleSeconds).SetEase(platform::Ease::OutBack);
        }
    }
    // The earlier hide has to go first. With hits at 0 s and 1.5 s the bar then leaves at 3.5 s
    // instead of vanishing at 2 s.
    CancelInvoke("HideHealthBar");
    const platform::Handle<PlayerHealthController> self = Self<PlayerHealthController>();
    Invoke("HideHealthBar", kBarStay,
           [self]
           {
               if (PlayerHealthController* health = self.Get())
               {
                   health->HideHealthBar();
               }
           });
}

void PlayerHealthController::HideHealthBar()
{
    if (!_healthBarActive)
    {
        return;
    }
    // The flag drops when the shrinking starts, not when it ends, so a hit during that half second
    // scales the bar in again.
    _healthBarActive = false;
    if (platform::GameObject* frame = BarFrame())
    {
        GetWorld().Tweens().Scale(frame->Xform(), 0.0f, kBarScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void PlayerHealthController::PaintAll(const platform::Color& color, bool save)
{
    if (save)
    {
        _saved.clear();
    }
    // Particle systems are components of their own here, not renderers, so they keep their colours by themselves.
    _meshScratch.clear();
    Object().GetComponentsInChildren(_meshScratch);
    for (platform::MeshRenderer* mesh : _meshScratch)
    {
        for (size_t i = 0; i < mesh->materials.size(); ++i)
        {
            if (save)
            {
                // Exactly one of the two handles is set in an entry, and RestoreColors tells
                // meshes from lines by which one resolves.
                _saved.push_back(
                    {mesh->Self<platform::MeshRenderer>(), {}, static_cast<int>(i), mesh->materials[i].color});
            }
            mesh->materials[i].color = color;
        }
    }
    _lineScratch.clear();
    Object().GetComponentsInChildren(_lineScratch);
    for (platform::LineRenderer* line : _lineScratch)
    {
        if (save)
        {
            _saved.push_back({{}, line->Self<platform::LineRenderer>(), 0, line->color});
        }
        line->color = color;
    }
}

// Renderers destroyed since the flash no longer resolve and are skipped. The list is emptied at
// the end, so a second call changes nothing.
void PlayerHealthController::RestoreColors()
{
    for (const SavedColor& s : _saved)
    {
        if (platform::MeshRenderer* mesh = s.mesh.Get())
        {
            if (platform::Material* m = mesh->GetMaterial(s.slot))
            {
                m->color = s.color;
            }
        }
        else if (platform::LineRenderer* line = s.line.Get())
        {
            line->color = s.color;
        }
    }
    _saved.clear();
}

void PlayerHealthController::TakeDamage(float damage)
{
    ShowHealthBar();
    platform::TweenEngine& tweens = GetWorld().Tweens();
    // A restore pending from an earlier hit must be over before colours are saved again. Otherwise
    // a second hit within 0.2 s would save red as the character's own colour.
    tweens.Complete(platform::TweenId(kColorTweenId));

    PaintAll(kHitRed, true);
    const platform::Handle<PlayerHealthController> self = Self<PlayerHealthController>();
    TimedWait(
        kFlashSeconds,
        [self]
        {
            if (PlayerHealthController* health = self.Get())
            {
                health->RestoreColors();
            }
        },
        platform::TweenId(kColorTweenId));

    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->playerHitParticle, Xform().Position() + platform::Vec3(0, 1, 0),
                               platform::Quat(1, 0, 0, 0), kHitEffectTime);
    }
    if (PlayerAnimator* animator = Object().GetComponent<PlayerAnimator>())
    {
        animator->HitAnimation();
    }

    const float pool = maxHealth();
    // The pool is read again for each hit, so lost armour also caps the health: 120 left, a pool
    // now of 100 and a damage of 10 give 110, clamped to 100. The pool's floor keeps the upper
    // bound above the lower one.
    _currentHealth = std::clamp(_currentHealth - damage, 0.0f, pool);
    if (platform::Image* fill = _healthBar.Get())
    {
        fill->SetFillAmount(pool > 0 ? _currentHealth / pool : 0.0f);
    }
    if (_currentHealth <= 0)
    {
        Die();
    }
}

void PlayerHealthController::Die()
{
    // The restore of the killing hit is still pending here. Left alone, it would fire after the
    // grey is painted and bring the old colours back. Nothing is saved for the grey, so it stays.
    GetWorld().Tweens().Complete(platform::TweenId(kColorTweenId));
    PaintAll(kDeadGrey, false);
    platform::Haptics::Of(GetWorld()).PlayPreset(platform::HapticPreset::Failure);
    if (PlayerAnimator* animator = Object().GetComponent<PlayerAnimator>())
    {
        animator->DeadAnimation();
    }
    EventManager::OnPlayerDead.Raise();
}

void PlayerDeadController::OnEnabled()
{
    EventManager::OnPlayerDead.Subscribe(this, &PlayerDeadController::OnPlayerDead);
}

void PlayerDeadController::OnDisabled()
{
    EventManager::OnPlayerDead.Unsubscribe(this, &PlayerDeadController::OnPlayerDead);
}

void PlayerDeadController::OnPlayerDead()
{
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = STATE::GameOver;
    }
    // The delayed steps hold copies of these handles rather than the component, so they don't
    // depend on it still being there.
    const platform::Handle<platform::Image> fade = _sceneChange;
    const platform::ObjectRef panel = _completePanel;
    TimedWait(kPanelDelay,
              [fade, panel]
              {
                  ShowFade(fade.Get(), 0.5f, 0.5f);
                  ShowObject(panel.Get());
                  EventManager::OnOxygenEmpty.Raise();
                  // Started from inside the first wait, so the delays add up: panel at 1 s, fade
                  // and reload at 2 s after death.
                  TimedWait(kFadeDelay, [fade] { FadeOutAndReload(fade.Get()); });
              });
}

} // namespace game
