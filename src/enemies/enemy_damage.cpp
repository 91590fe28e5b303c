// The creature's side of a fight: hits with their flash and DNA, the health bar, the weapon's lock, the strike on
// the player, and the two ways out (death and the escape underground).

#include "enemies/enemy_animator.h"
#include "enemies/enemy_controller.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/particle_manager.h"
#include "framework/spawn.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/graphics.h"
#include "player/player_health.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <iterator>

namespace game
{

namespace
{

constexpr platform::Color kHitRed{1, 0, 0, 1};
constexpr platform::Color kDeadGrey{0.5f, 0.5f, 0.5f, 1};

void SetLayerNamed(platform::GameObject& o, std::string_view name)
{
    // A build list without the layer keeps the creature where it is rather than on no layer at all.
    const int layer = platform::Layers::Index(name);
    if (layer >= 0)
    {
        o.SetLayer(layer);
    }
}

} // namespace

bool EnemyController::IsAlive() const
{
    return _enemyState != game::EnemyState::Dead && _enemyState != game::EnemyState::Escaped;
}

void EnemyController::Hit(float damage)
{
    // Bullets already on their way may arrive after the end: a dead or escaped creature has dropped all it had and
    // has told everyone once, and an escaped one must not be set running again.
    if (!IsAlive() || std::isnan(damage))
    {
        return;
    }
    Flash();
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        const platform::GameObject* model = _currentEnemy.Get();
        particles->InsParticle(particles->EnemyHitParticle, model ? model->Xform().Position() : Xform().Position(),
                               platform::Quat(1, 0, 0, 0), kHitEffectTime);
    }
    _currentHealth = std::clamp(_currentHealth - damage, 0.0f, _maxHealth);
    SetHealthBar();
    CheckDnaToDrop();
    if (_currentHealth <= 0)
    {
        Die();
        if (_canEscape)
        {
            for (int32_t i = 0; i < _bonusDna; ++i)
            {
                SpawnDna();
            }
        }
        return;
    }
    if (EnemyAnimator* a = _enemyAnimator.Get())
    {
        a->HitAnimation();
    }
    if (_canAttack)
    {
        if (_enemyState != game::EnemyState::Chase && _enemyState != game::EnemyState::InRange &&
            _enemyState != game::EnemyState::Attack)
        {
            SetEnemyState(game::EnemyState::Chase);
        }
    }
    else if (_enemyState != game::EnemyState::Run)
    {
        SetEnemyState(game::EnemyState::Run);
        SetRandomTargetPosition();
    }
}

void EnemyController::Flash()
{
    // A flash still showing puts its colours back first; otherwise the red would be remembered as the colour to
    // return to, and a creature hit twice within the flash would stay red.
    if (_flashRestore.IsActive())
    {
        _flashRestore.Complete();
    }
    _saved.clear();
    _renderers.clear();
    if (platform::GameObject* model = _currentEnemy.Get())
    {
        model->GetComponentsInChildren(_renderers);
    }
    for (platform::MeshRenderer* r : _renderers)
    {
        for (size_t i = 0; i < r->materials.size(); ++i)
        {
            _saved.push_back({r->Self<platform::MeshRenderer>(), static_cast<int>(i), r->materials[i].color});
            r->materials[i].color = kHitRed;
        }
    }
    const platform::Handle<EnemyController> self = Self<EnemyController>();
    // No target: completing the creature's own tweens when DNA drops must not skip the restore.
    _flashRestore = GetWorld()
                        .Tweens()
                        .Delay(kFlashSeconds)
                        .OnComplete(
                            [self]
                            {
                                if (EnemyController* c = self.Get())
                                {
                                    c->RestoreColors();
                                }
                            });
}

void EnemyController::RestoreColors()
{
    for (const SavedColor& s : _saved)
    {
        if (platform::MeshRenderer* r = s.mesh.Get())
        {
            if (platform::Material* m = r->GetMaterial(s.slot))
            {
                m->color = s.color;
            }
        }
    }
    _saved.clear();
}

void EnemyController::FadeToGrey()
{
    _renderers.clear();
    if (platform::GameObject* model = _currentEnemy.Get())
    {
        model->GetComponentsInChildren(_renderers);
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    for (platform::MeshRenderer* r : _renderers)
    {
        const platform::Handle<platform::MeshRenderer> h = r->Self<platform::MeshRenderer>();
        for (size_t i = 0; i < r->materials.size(); ++i)
        {
            const int slot = static_cast<int>(i);
            tweens.To(
                platform::TweenTarget(h),
                [h, slot]
                {
                    platform::MeshRenderer* mr = h.Get();
                    const platform::Material* m = mr ? mr->GetMaterial(slot) : nullptr;
                    return m ? m->color : kDeadGrey;
                },
                [h, slot](const platform::Vec4& c)
                {
                    if (platform::MeshRenderer* mr = h.Get())
                    {
                        if (platform::Material* m = mr->GetMaterial(slot))
                        {
                            m->color = c;
                        }
                    }
                },
                kDeadGrey, kGreySeconds);
        }
    }
}

void EnemyController::CheckDnaToDrop()
{
    if (_currentHealth > _nextDnaDropHealth)
    {
        return;
    }
    while (_dnaCount > 0)
    {
        DropDna();
        _dnaCount -= 1;
        _nextDnaDropHealth = std::clamp(_nextDnaDropHealth - _dnaToDrop, 0.0f, _maxHealth);
        if (_currentHealth > _nextDnaDropHealth)
        {
            break;
        }
    }
}

void EnemyController::DropDna()
{
    platform::TweenEngine& tweens = GetWorld().Tweens();
    platform::GameObject* model = _currentEnemy.Get();
    if (model)
    {
        tweens.CompleteTarget(platform::TweenTarget(model->Ref()), false);
    }
    tweens.CompleteTarget(platform::TweenTarget(Object().Ref()), false);
    if (_currentHealth > 0 && model)
    {
        tweens.PunchScale(model->Xform(), platform::Vec3(kDropPunch), kDropPunchSeconds, 1, 0);
    }
    SpawnDna();
}

void EnemyController::SpawnDna() { Spawn(_dnaTemplate3d.Get(), Xform().Position(), platform::Quat(1, 0, 0, 0)); }

void EnemyController::Die()
{
    // The flash's colours go back first, so the grey fades from the creature's own colours.
    if (_flashRestore.IsActive())
    {
        _flashRestore.Complete();
    }
    FadeToGrey();
    InvokeSelf("Grave", kGraveDelay, &EnemyController::Grave);
    SetEnemyState(game::EnemyState::Dead);
    Note("dies");
    EventManager::OnEnemyDead.Raise();
    if (platform::CharacterController* cc = _characterController.Get())
    {
        cc->SetEnabled(false);
    }
    SetEnabled(false);
    if (platform::GameObject* indicator = _indicator.Get())
    {
        indicator->SetActive(false);
    }
    const platform::Image* fill = _healthBar.Get();
    platform::GameObject* frame = fill ? fill->Object().Parent() : nullptr;
    if (platform::GameObject* bar = frame ? frame->Parent() : nullptr)
    {
        bar->SetActive(false);
    }
}

void EnemyController::Note(std::string_view what) const
{
    fmt::memory_buffer note;
    fmt::format_to(std::back_inserter(note), "{} {}", Object().Name(), what);
    GetWorld().GetTrace().Debug(std::string_view(note.data(), note.size()));
}

void EnemyController::DieEscape()
{
    FadeToGrey();
    InvokeSelf("GraveEscape", kGraveDelay, &EnemyController::GraveEscape);
    SetEnemyState(game::EnemyState::Dead);
    SetEnabled(false);
}

void EnemyController::Grave() { SinkTo(kGraveHeight); }

void EnemyController::GraveEscape() { SinkTo(kGraveEscapeHeight); }

void EnemyController::SinkTo(float height)
{
    const platform::ObjectRef me = Object().Ref();
    GetWorld()
        .Tweens()
        .MoveY(Xform(), height, kSinkSeconds)
        .OnComplete(
            [me]
            {
                if (platform::GameObject* o = me.Get())
                {
                    o->GetWorld().Destroy(*o);
                }
            });
}

void EnemyController::ShowHealthBar()
{
    if (_healthBarActive)
    {
        return;
    }
    _healthBarActive = true;
    if (platform::GameObject* indicator = _indicator.Get())
    {
        indicator->SetActive(true);
    }
    const platform::Image* fill = _healthBar.Get();
    if (platform::GameObject* frame = fill ? fill->Object().Parent() : nullptr)
    {
        GetWorld().Tweens().Scale(frame->Xform(), 1.0f, kBarScaleSeconds).SetEase(platform::Ease::OutBack);
    }
}

void EnemyController::HideHealthBar()
{
    if (!_healthBarActive)
    {
        return;
    }
    // The danger icon is not shown again: `_chase` stays set.
    if (platform::GameObject* icon = _dangerIcon.Get())
    {
        icon->SetActive(false);
    }
    _healthBarActive = false;
    if (platform::GameObject* indicator = _indicator.Get())
    {
        indicator->SetActive(false);
    }
    const platform::Image* fill = _healthBar.Get();
    if (platform::GameObject* frame = fill ? fill->Object().Parent() : nullptr)
    {
        GetWorld().Tweens().Scale(frame->Xform(), 0.0f, kBarScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void EnemyController::SetHealthBar()
{
    ShowHealthBar();
    if (platform::Image* fill = _healthBar.Get())
    {
        fill->SetFillAmount(_maxHealth > 0 ? _currentHealth / _maxHealth : 0.0f);
    }
    CancelInvoke("HideHealthBar");
    InvokeSelf("HideHealthBar", kBarStay, &EnemyController::HideHealthBar);
}

void EnemyController::Selected()
{
    if (_enemyState == game::EnemyState::Dead)
    {
        return;
    }
    ShowHealthBar();
    // Pending hides are left to run: a bar shown by a hit still goes 3 s after that hit.
    InvokeSelf("HideHealthBar", kBarStay, &EnemyController::HideHealthBar);
    SetLayerNamed(Object(), "Target");
}

void EnemyController::Deselected()
{
    HideHealthBar();
    SetLayerNamed(Object(), "Enemy");
}

void EnemyController::Attack()
{
    platform::GameObject* player = Player();
    if (!player)
    {
        return;
    }
    if (PlayerHealthController* health = player->GetComponent<PlayerHealthController>())
    {
        health->TakeDamage(_attackDamage);
        // Who bit and what is left, for testers reading the trace; built on the stack, as bites come every second.
        fmt::memory_buffer note;
        fmt::format_to(std::back_inserter(note), "{} strikes for {}: health {} of {}", Object().Name(), _attackDamage,
                       health->CurrentHealth(), health->maxHealth());
        GetWorld().GetTrace().Debug(std::string_view(note.data(), note.size()));
    }
    _targetPosition = player->Xform().Position();
}

void EnemyController::AttackEnd() { EndAttack(); }

} // namespace game
