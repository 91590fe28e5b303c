/*
 * Runs the practice target's cycle of standing, being hit, lying down and standing up. Hit lowers
 * `_health` and calls Fall when nothing is left; Fall schedules StandUp, which restores what Fall
 * changed. `_down` is the shared switch: while it is set, Hit does nothing and Selected shows no
 * marker.
 */
#include "enemies/target_dummy.h"

#include "framework/event_manager.h"
#include "framework/particle_manager.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"

#include <cmath>

namespace game
{

namespace
{

constexpr float kWobbleDegrees = -14.0f;
constexpr float kWobbleSeconds = 0.3f;

} // namespace

void TargetDummy::OnCreated()
{
    _health = _maxHealth;
    if (platform::Collider* c = Object().GetComponent<platform::Collider>())
    {
        _collider = c->Self<platform::Collider>();
    }
    if (platform::GameObject* marker = _marker.Get())
    {
        marker->SetActive(false);
    }
}

void TargetDummy::Hit(float damage)
{
    // NaN has to be stopped here: it would turn `_health` into NaN, and NaN <= 0 is false, so the
    // target would not fall.
    if (_down || std::isnan(damage))
    {
        return;
    }
    _health -= damage;
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->EnemyHitParticle, Xform().Position() + platform::Vec3(0, 1, 0),
                               kHitEffectTime);
    }
    if (platform::GameObject* model = _model.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        // Finishes a wobble still running, so quick hits don't pile one rotation on another.
        tweens.CompleteTarget(platform::TweenTarget(model->Ref()), false);
        tweens.PunchRotation(model->Xform(), platform::Vec3(kWobbleDegrees, 0, 0), kWobbleSeconds, 8, 0.5f);
    }
    // With the default health of 6, hits of 4 and 2 leave 2 and then 0, and the second one fells
    // it.
    if (_health <= 0)
    {
        Fall();
    }
}

void TargetDummy::Fall()
{
    // Set before the event is raised, so listeners already see IsAlive as false and a further Hit
    // from them is ignored.
    _down = true;
    if (platform::Collider* c = _collider.Get())
    {
        c->SetEnabled(false);
    }
    Deselected();
    if (platform::GameObject* model = _model.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        tweens.CompleteTarget(platform::TweenTarget(model->Ref()), false);
        tweens.LocalRotate(model->Xform(), platform::Vec3(kFallAngle, 0, 0), kFallSeconds)
            .SetEase(platform::Ease::InQuad);
    }
    EventManager::OnEnemyDead.Raise();
    // The timer holds a handle, not `this`, so a target destroyed while lying down is skipped.
    const platform::Handle<TargetDummy> self = Self<TargetDummy>();
    Invoke(kStandUp, _respawnTime,
           [self]
           {
               if (TargetDummy* d = self.Get())
               {
                   d->StandUp();
               }
           });
}

void TargetDummy::StandUp()
{
    // Stops the pending timer when StandUp is called early; otherwise it would run a second time.
    CancelInvoke(kStandUp);
    _health = _maxHealth;
    _down = false;
    if (platform::Collider* c = _collider.Get())
    {
        c->SetEnabled(true);
    }
    if (platform::GameObject* model = _model.Get())
    {
        GetWorld()
            .Tweens()
            .LocalRotate(model->Xform(), platform::Vec3(0), kRiseSeconds)
            .SetEase(platform::Ease::OutBack);
    }
}

void TargetDummy::Selected()
{
    if (platform::GameObject* marker = _marker.Get(); marker && !_down)
    {
        marker->SetActive(true);
    }
}

void TargetDummy::Deselected()
{
    if (platform::GameObject* marker = _marker.Get())
    {
        marker->SetActive(false);
    }
}

} // namespace game
