/*
 * Runs a pickup's flight as a chain of tweens, each started by the completion of the one before:
 * hop, wait, flight to the player, credit, shrink, despawn. The base class owns the chain, and the
 * derived pickups supply the wait and what is credited. The first flight starts from OnFirstFrame
 * and later ones from OnEnabled, with `_launched` telling the two apart. Callbacks hold handles,
 * so the chain simply ends if the pickup is gone.
 */
#include "loot/pickups.h"

#include "economy/currency_manager.h"
#include "framework/chance.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/particle_manager.h"
#include "framework/spawn.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

namespace game
{

void FlyingPickup::OnCreated() { _scale = Xform().LocalScale(); }

void FlyingPickup::OnFirstFrame() { Launch(); }

void FlyingPickup::OnEnabled()
{
    // The first flight waits for the first frame, when whoever made the pickup has put it in place; the pool puts a
    // re-used one in place before it switches it on.
    if (_launched)
    {
        Launch();
    }
}

void FlyingPickup::Launch()
{
    _launched = true;
    // The previous flight shrank the pickup to nothing, so a re-used one needs its size back.
    Xform().SetLocalScale(_scale);
    const platform::Vec2 circle = RandomInsideUnitCircle();
    const float len = glm::length(circle);
    // Normalising puts the landing spot at the full hop distance: (0.3, 0.4) becomes (0.6, 0.8),
    // which lands 0.9 and 1.2 units away along x and z. A point too close to the centre has no
    // direction and falls back to +x.
    const platform::Vec2 d = len > 0.00001f ? circle / len : platform::Vec2(1, 0);
    const platform::Vec3 from = Xform().Position();
    const platform::Vec3 to(from.x + kHopDistance * d.x, from.y, from.z + kHopDistance * d.y);
    const platform::Handle<FlyingPickup> self = Self<FlyingPickup>();
    platform::TweenEngine& tweens = GetWorld().Tweens();
    tweens.Jump(Xform(), to, kHopPower, 1, kHopSeconds)
        .SetEase(platform::Ease::OutQuad)
        .OnComplete(
            [self]
            {
                FlyingPickup* p = self.Get();
                if (!p)
                {
                    return;
                }
                p->GetWorld()
                    .Tweens()
                    .Delay(p->WaitSeconds(), platform::TweenTarget(p->Object().Ref()))
                    .OnComplete(
                        [self]
                        {
                            if (FlyingPickup* q = self.Get())
                            {
                                q->FlyToPlayer();
                            }
                        });
            });
}

void FlyingPickup::FlyToPlayer()
{
    EX_GameManager* gm = EX_GameManager::Instance();
    platform::GameObject* player = gm ? gm->player.Get() : nullptr;
    if (!player)
    {
        // Nobody to fly to: the loot is still the player's.
        Arrive();
        return;
    }
    // Must come before the move, whose target is given in the player's local space.
    Object().SetParent(player, true);
    const platform::Handle<FlyingPickup> self = Self<FlyingPickup>();
    GetWorld()
        .Tweens()
        .LocalMove(Xform(), kArrival, kFlySeconds)
        .OnComplete(
            [self]
            {
                if (FlyingPickup* p = self.Get())
                {
                    p->Arrive();
                }
            });
}

void FlyingPickup::Arrive()
{
    // Credited before the shrink, so the loot counts even if the pickup is destroyed while
    // shrinking.
    Credit();
    const platform::Handle<FlyingPickup> self = Self<FlyingPickup>();
    GetWorld()
        .Tweens()
        .Scale(Xform(), 0.0f, kShrinkSeconds)
        .OnComplete(
            [self]
            {
                if (FlyingPickup* p = self.Get())
                {
                    // Shrunk runs before the reset and so still sees this flight's values; both
                    // come before Despawn, which gives the object up.
                    p->Shrunk();
                    p->ResetForReuse();
                    Despawn(p->Object());
                }
            });
}

void Dna3dController::OnCreated()
{
    // The base call records the scale that Launch restores.
    FlyingPickup::OnCreated();
    // Taken at creation, before a SetValue on the finished pickup can change it, so ResetForReuse
    // can undo that change.
    _designValue = _value;
}

float Dna3dController::WaitSeconds() { return RandomRange(kMinWait, kMaxWait); }

void Dna3dController::Credit()
{
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->DnaAddParticle, Xform().Position(), kEffectTime);
    }
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->EarnDna(_value);
    }
}

void Key::Credit()
{
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->EarnKey(1);
    }
}

void Fuel::Credit()
{
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->EarnFuel(1);
    }
    // Raised after the credit, and even when there is no currency manager.
    EventManager::OnRoverFuelFound.Raise();
}

} // namespace game
