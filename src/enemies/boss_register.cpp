/*
 * Makes the boss components known to the platform's registry: their designer fields, the
 * operations callable by name and the checks on loaded values. RegisterBossComponents is the entry
 * point, and both boss kinds pass through one template, so they expose the same fields. The checks
 * repair as well as report: each sends a bad value to the load context and then overwrites it, so
 * later code can rely on the ranges kept here, such as a maximum health above zero.
 */
#include "enemies/boss_animator.h"
#include "enemies/boss_controllers.h"
#include "enemies/boss_kill_controller.h"
#include "enemies/boss_projectile.h"
#include "enemies/boss_triggers.h"
#include "enemies/register.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace enemies
{

namespace
{

using namespace game;
using platform::LoadContext;

/// Reports a bad value under its own field name and puts `fallback` in its place, so the scene still plays.
void Report(LoadContext& ctx, std::string_view field, const std::string& what)
{
    // The context's current text becomes the prefix, giving "BossProjectile._speed" when it holds
    // the type name. It is put back after the failure, or the next bad field would be appended to
    // this one.
    const std::string type = ctx.field;
    ctx.field = fmt::format("{}.{}", type, field);
    ctx.Fail(what);
    ctx.field = type;
}

// Only NaN and the infinities are replaced here; zero and negative numbers pass.
void RequireFinite(float& v, float fallback, std::string_view field, LoadContext& ctx)
{
    if (!std::isfinite(v))
    {
        Report(ctx, field, fmt::format("must be a finite number, found {}", v));
        v = fallback;
    }
}

void RequireNonNegative(float& v, float fallback, std::string_view field, LoadContext& ctx)
{
    // A NaN does not compare as less than zero, so the finite test has to catch it. Zero passes: a
    // speed of 0 is accepted.
    if (!std::isfinite(v) || v < 0)
    {
        Report(ctx, field, fmt::format("must not be negative, found {}", v));
        v = fallback;
    }
}

void RequirePositive(float& v, float fallback, std::string_view field, LoadContext& ctx)
{
    if (!std::isfinite(v) || !(v > 0))
    {
        Report(ctx, field, fmt::format("must be greater than zero, found {}", v));
        v = fallback;
    }
}

// The checks are independent, so one load can report several bad fields. `_attackRate` is not
// among them; SetBossState replaces it with a fresh draw.
void ValidateBoss(BossSettings& b, LoadContext& ctx)
{
    // The health is divided by the maximum for the bar and the volley size.
    RequirePositive(b._maxHealth, 100, "_maxHealth", ctx);
    RequireFinite(b._attackDamage, 10, "_attackDamage", ctx);
    RequireNonNegative(b._moveSpeed, 5, "_moveSpeed", ctx);
    RequireNonNegative(b._rotationSpeed, 10, "_rotationSpeed", ctx);
    const platform::Vec2 range = b._idleTimeTresholdRange;
    // Equal ends pass, so [2, 2] is accepted. [3, 1] fails the last test and the pair is replaced
    // as a whole, since mixing one loaded end with one fallback could break the order again.
    if (!std::isfinite(range.x) || !std::isfinite(range.y) || range.x < 0 || range.y < range.x)
    {
        Report(ctx, "_idleTimeTresholdRange",
               fmt::format("must be seconds [min, max] with 0 <= min <= max, found [{}, {}]", range.x, range.y));
        b._idleTimeTresholdRange = platform::Vec2(1, 2);
    }
    const int reward = static_cast<int>(b._bossRewards);
    // An enum can hold a number that has no enumerator. With a count of 2, both -1 and 2 are
    // reported and become Jetpack.
    if (reward < 0 || reward >= kBossRewardCount)
    {
        Report(ctx, "_bossRewards", fmt::format("a reward is Jetpack or Laser (0..1), found {}", reward));
        b._bossRewards = BossRewards::Jetpack;
    }
}

/// The designer fields every boss shares, on the boss kind T.
template <class T> void RegisterBoss(platform::Registry& r, std::string name)
{
    // The `template` keyword before each Field is required because the builder's type depends on
    // T. The lambda at the end takes a T but hands it on as the shared base, so one check serves
    // both kinds.
    r.Register<T>(std::move(name))
        .template Field<float>("_attackDamage", &T::_attackDamage)
        .template Field<float>("_attackRate", &T::_attackRate)
        .template Field<float>("_maxHealth", &T::_maxHealth)
        .template Field<float>("_moveSpeed", &T::_moveSpeed)
        .template Field<float>("_rotationSpeed", &T::_rotationSpeed)
        .template Field<int32_t>("_income", &T::_income)
        .template Field<int32_t>("_id", &T::_id)
        .template Field<platform::Vec2>("_idleTimeTresholdRange", &T::_idleTimeTresholdRange)
        .template Field<BossRewards>("_bossRewards", &T::_bossRewards)
        .template Field<platform::ObjectRef>("_equipmentTemplate", &T::_equipmentTemplate)
        .template Field<platform::ObjectRef>("_dnaTemplate3d", &T::_dnaTemplate3d)
        .template Field<platform::ObjectRef>("_bossEnterTrigger", &T::_bossEnterTrigger)
        .Op("ChasePlayer", &T::ChasePlayer)
        .Op("Hit", &T::Hit)
        .Op("Die", &T::Die)
        .Op("LookAtPlayer", &T::LookAtPlayer)
        .Op("Idle", &T::Idle)
        .Validate([](T& boss, LoadContext& ctx) { ValidateBoss(boss, ctx); });
}

} // namespace

void RegisterBossComponents()
{
    platform::Registry& r = platform::Registry::Instance();

    platform::RegisterEnum<BossState>({{"Idle", BossState::Idle},
                                       {"Chase", BossState::Chase},
                                       {"Attack", BossState::Attack},
                                       {"Dead", BossState::Dead}});

    RegisterBoss<MeleeBossController>(r, "MeleeBossController");
    RegisterBoss<RangedBossController>(r, "RangedBossController");

    r.Register<BossAnimator>("BossAnimator").Field("_animator", &BossAnimator::_animator);

    r.Register<BossAnimationEventHandler>("BossAnimationEventHandler")
        .Field("_bossProjectile", &BossAnimationEventHandler::_bossProjectile)
        .Field("_projectileSpawnPoint", &BossAnimationEventHandler::_projectileSpawnPoint)
        .Field("_meleeBossAttackTrigger", &BossAnimationEventHandler::_meleeBossAttackTrigger)
        .Op("SpawnProjectile", &BossAnimationEventHandler::SpawnProjectile)
        .Op("FireProjectile", &BossAnimationEventHandler::FireProjectile)
        .Op("MeleeAttack", &BossAnimationEventHandler::MeleeAttack)
        .Op("AttackEnd", &BossAnimationEventHandler::AttackEnd);

    r.Register<BossProjectile>("BossProjectile")
        .Field("_speed", &BossProjectile::_speed)
        .Field("_range", &BossProjectile::_range)
        .Op("DestroyBullet", &BossProjectile::DestroyBullet)
        .Validate(
            [](BossProjectile& p, LoadContext& ctx)
            {
                // These fallbacks repeat the defaults in the class, so a bad value ends up like an
                // unset field; change the two together.
                RequireNonNegative(p._speed, 5, "_speed", ctx);
                RequireNonNegative(p._range, 10, "_range", ctx);
            });

    // It has no fields to register: its target comes from trigger contacts at run time.
    r.Register<MeleeBossAttackTrigger>("MeleeBossAttackTrigger");

    r.Register<BossEnterTrigger>("BossEnterTrigger")
        .Field("_enemyWall", &BossEnterTrigger::_enemyWall)
        .Field("_bossAreaWall", &BossEnterTrigger::_bossAreaWall)
        .Op("TriggerBossEnter", &BossEnterTrigger::TriggerBossEnter)
        .Op("secondTrigger", &BossEnterTrigger::secondTrigger);

    r.Register<BossKillController>("BossKillController")
        .Field("_sceneChange", &BossKillController::_sceneChange)
        .Field("_CompletePamel", &BossKillController::_CompletePamel)
        .Op("OnBossDead", &BossKillController::OnBossDead);
}

} // namespace enemies
