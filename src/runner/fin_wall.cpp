/*
 * Reacts when bullets or the runner reach a finish wall. Bullets come in through Hit(), which
 * lowers the health through SetWallHealth and hands over to Break once it reaches 0. The runner
 * comes in through Interact, which makes the player's body kinematic, schedules the win and stores
 * how far the run got. Both endings switch the wall's collider off. Work that runs later looks its
 * objects up again instead of keeping pointers to them.
 */
#include "runner/fin_wall.h"

#include "economy/currency_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/particle_manager.h"
#include "framework/save_keys.h"
#include "platform/audio/haptics.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/ui/graphics.h"
#include "runner/level_end.h"
#include "runner/runner_stats.h"

#include <algorithm>

namespace game
{

namespace
{

constexpr float kBuzzAmplitude = 0.5f;
constexpr float kBuzzFrequency = 0.1f;
constexpr float kBuzzTime = 0.2f;

void SwitchCollider(platform::GameObject& o, bool on)
{
    if (platform::Collider* c = o.GetComponent<platform::Collider>())
    {
        c->SetEnabled(on);
    }
}

} // namespace

// Neither limits the value nor breaks the wall: Hit() does both, and LevelEnd passes in values it
// has already limited.
void FinWall::SetWallHealth(float value)
{
    if (platform::Label* text = WallHealthText.Get())
    {
        text->SetText(EX_CurrencyManager::MoneyToText(value));
    }
    _wallHealth = value;
}

void FinWall::Interact()
{
    platform::World& world = GetWorld();
    SwitchCollider(Object(), false);
    EX_GameManager* manager = EX_GameManager::Instance();
    platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (player)
    {
        if (platform::RigidBody* body = player->GetComponent<platform::RigidBody>())
        {
            body->isKinematic = true;
        }
    }
    // Without a player the wall's own position stands in, so the effect and the stored score still
    // have a place.
    const platform::Vec3 at = player ? player->Xform().Position() : Xform().Position();
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        particles->InsParticle(particles->ObstacleHitParticle, platform::Vec3(at.x, 2, at.z),
                               ParticleManager::kEffectTime);
    }
    platform::Haptics::Of(world).PlayConstant(kBuzzAmplitude, kBuzzFrequency, kBuzzTime);
    if (platform::GameObject* wall = Wall.Get())
    {
        world.Tweens().CompleteTarget(wall->Ref());
        world.Tweens().ShakeRotation(wall->Xform(), 0.5f, platform::Vec3(5), 40, 90, true);
    }
    TimedWait(kWinDelay,
              []
              {
                  if (EX_GameManager* m = EX_GameManager::Instance())
                  {
                      m->Win();
                  }
              });
    LevelEnd* end = manager ? manager->levelEnd.Get() : nullptr;
    const float endZ = end ? end->Xform().Position().z : 0.0f;
    // Stored relative to the level end, because LevelEnd::RaiseFlag adds its own z back: a runner
    // at 130 with the level end at 100 stores 30. The write comes before ShowHighScore, whose flag
    // is placed from the stored value.
    world.Store().SetFloat(keys::HighScoreZ, at.z - endZ);
    if (end)
    {
        const platform::GameObject* flag = end->HighScoreFlag.Get();
        if (flag && !flag->ActiveSelf())
        {
            end->ShowHighScore(0.1f);
        }
    }
}

void FinWall::Hit()
{
    if (_broken)
    {
        return;
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    platform::GameObject* money = WallMoney.Get();
    if (money)
    {
        tweens.CompleteTarget(money->Ref());
        tweens.LocalJump(money->Xform(), platform::Vec3(0, 1.5f, 0), 0.5f, 1, 0.25f);
        tweens.LocalRotate(money->Xform(), platform::Vec3(0, 360, 0), 0.25f).SetRelative();
    }
    const float d = runner_stats::BulletDamage();
    // Clamping makes the test for exactly 0 reliable: health 3 less damage 5 gives -2, which
    // becomes 0 and breaks the wall.
    SetWallHealth(std::clamp(_wallHealth - d, 0.0f, kHealthCeiling));
    if (_wallHealth == 0)
    {
        Break();
    }
}

void FinWall::Break()
{
    _broken = true;
    platform::World& world = GetWorld();
    platform::TweenEngine& tweens = world.Tweens();
    SwitchCollider(Object(), false);
    platform::GameObject* money = WallMoney.Get();
    if (money)
    {
        tweens.CompleteTarget(money->Ref());
        // The block leaves the wall's hierarchy before the wall sinks and is switched off; as a
        // child it would go with it.
        money->SetParent(nullptr, true);
    }
    tweens.CompleteTarget(Object().Ref());
    // The callback fires when the sinking ends, and either object may be gone by then, so it holds
    // references and resolves them there.
    const platform::ObjectRef moneyRef = WallMoney;
    const platform::ObjectRef self = Object().Ref();
    tweens.MoveY(Xform(), Xform().Position().y - 3, 0.1f)
        .SetEase(platform::Ease::InBack)
        .OnComplete(
            [moneyRef, self]
            {
                platform::World* w = platform::World::CurrentOrNull();
                if (!w)
                {
                    return;
                }
                if (platform::GameObject* m = moneyRef.Get())
                {
                    w->Tweens().MoveY(m->Xform(), 1, 0.1f);
                }
                platform::Haptics::Of(*w).PlayConstant(kBuzzAmplitude, kBuzzFrequency, kBuzzTime);
                if (platform::GameObject* wall = self.Get())
                {
                    wall->SetActive(false);
                }
            });
}

void FinWall::Hit(float /*damage*/) {}

} // namespace game
