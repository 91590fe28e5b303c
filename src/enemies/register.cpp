/*
 * Makes the creatures and the practice target known to the platform's registry under text names:
 * enumerators, designer fields and the operations that can be called by name. The creature also
 * gets a validator, CheckCreature, which passes each bad value to Reject to be reported and
 * replaced by a default. RegisterBossComponents runs at the end, so one call to RegisterComponents
 * covers the bosses as well.
 */
#include "enemies/register.h"

#include "enemies/enemy_animator.h"
#include "enemies/enemy_controller.h"
#include "enemies/target_dummy.h"
#include "platform/core/registry.h"
#include "platform/ui/graphics.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace enemies
{

namespace
{

/// Reports a bad value as the field it came from and puts `fallback` in its place.
template <class T>
void Reject(platform::LoadContext& ctx, const char* field, std::string_view why, T& value, T fallback)
{
    // The context's field name is borrowed for this one report and put back, so later reports from
    // the caller carry their own field. `why` may view a temporary string that lives only until
    // Reject returns.
    const std::string at = ctx.field;
    ctx.field = field;
    ctx.Fail(why);
    ctx.field = at;
    value = fallback;
}

/// A distance, speed or time a designer set: finite and not negative, else the construction default.
void CheckAmount(platform::LoadContext& ctx, const char* field, float& value, float fallback)
{
    // The finite test is needed besides the sign test: NaN < 0 is false, so NaN would pass the
    // second one. Zero is accepted. A `_moveSpeed` of -1 is reported and becomes 5.
    if (!std::isfinite(value) || value < 0)
    {
        Reject(ctx, field, fmt::format("a finite amount of 0 or more, found {}", value), value, fallback);
    }
}

void CheckCreature(game::EnemyController& c, platform::LoadContext& ctx)
{
    using game::EnemyController;
    // Fallbacks are read from a default-constructed controller instead of being repeated here, so
    // a changed field initialiser is followed without an edit in this function.
    const EnemyController defaults;
    const int type = static_cast<int>(c._enemyType);
    // An enum class variable can hold a number that has no enumerator, hence the check on the
    // plain int. A type of 5 is one past Creature; it is reported and becomes Spider. The setters
    // ignore such a value and StatsOf reads it as the first row.
    if (type < 0 || type >= game::kEnemyTypeCount)
    {
        Reject(ctx, "EnemyController._enemyType",
               fmt::format("a creature type is Spider, Sheep, Bee, Mushroom or Creature (0..4), found {}", type),
               c._enemyType, defaults._enemyType);
    }
    const int hardness = static_cast<int>(c._enemyHardness);
    if (hardness < 0 || hardness >= game::kEnemyHardnessCount)
    {
        Reject(ctx, "EnemyController._enemyHardness",
               fmt::format("a hardness is Easy, Medium or Hard (0..2), found {}", hardness), c._enemyHardness,
               defaults._enemyHardness);
    }
    // A whole number needs no finite test, only the sign; 0 means no extra pickups.
    if (c._bonusDna < 0)
    {
        Reject(ctx, "EnemyController._bonusDna", fmt::format("a count of 0 or more, found {}", c._bonusDna),
               c._bonusDna, defaults._bonusDna);
    }
    // The distances, speeds and times share one rule. A new designer amount has to be added to
    // this list as well as to the registration below, or it is loaded unchecked.
    CheckAmount(ctx, "EnemyController._attackRange", c._attackRange, defaults._attackRange);
    CheckAmount(ctx, "EnemyController._escapeTime", c._escapeTime, defaults._escapeTime);
    CheckAmount(ctx, "EnemyController._moveSpeed", c._moveSpeed, defaults._moveSpeed);
    CheckAmount(ctx, "EnemyController._runSpeed", c._runSpeed, defaults._runSpeed);
    CheckAmount(ctx, "EnemyController._avoidanceRadius", c._avoidanceRadius, defaults._avoidanceRadius);
    CheckAmount(ctx, "EnemyController._patrolRadius", c._patrolRadius, defaults._patrolRadius);
    CheckAmount(ctx, "EnemyController._patrolTimeTreshold", c._patrolTimeTreshold, defaults._patrolTimeTreshold);
    CheckAmount(ctx, "EnemyController._rotationSpeed", c._rotationSpeed, defaults._rotationSpeed);
}

/// A settings field as a field of the controller, the type the registry knows the creature by.
template <class M> M game::EnemyController::*Own(M game::EnemySettings::*member) { return member; }

} // namespace

void RegisterComponents()
{
    using namespace game;
    platform::Registry& r = platform::Registry::Instance();

    // The counts beside the enumerations must grow with these lists: CheckCreature compares
    // against them and would turn a new enumerator away as out of range.
    platform::RegisterEnum<EnemyType>({{"Spider", EnemyType::Spider},
                                       {"Sheep", EnemyType::Sheep},
                                       {"Bee", EnemyType::Bee},
                                       {"Mushroom", EnemyType::Mushroom},
                                       {"Creature", EnemyType::Creature}});
    platform::RegisterEnum<EnemyHardness>(
        {{"Easy", EnemyHardness::Easy}, {"Medium", EnemyHardness::Medium}, {"Hard", EnemyHardness::Hard}});

    using C = EnemyController;
    // The fields are declared in EnemySettings, so `&C::_healthBar` has the type of a pointer to a
    // member of that base. Own converts it to a pointer to a member of EnemyController, the class
    // being registered here.
    r.Register<C>("EnemyController")
        .Field("_healthBar", Own(&C::_healthBar))
        .Field("_enemies", Own(&C::_enemies))
        .Field("_dnaTemplate3d", Own(&C::_dnaTemplate3d))
        .Field("_indicator", Own(&C::_indicator))
        .Field("_dangerIcon", Own(&C::_dangerIcon))
        .Field("_attackRange", Own(&C::_attackRange))
        .Field("_escapeTime", Own(&C::_escapeTime))
        .Field("_bonusDna", Own(&C::_bonusDna))
        .Field("_enemyType", Own(&C::_enemyType))
        .Field("_enemyHardness", Own(&C::_enemyHardness))
        .Field("_canWalk", Own(&C::_canWalk))
        .Field("_moveSpeed", Own(&C::_moveSpeed))
        .Field("_runSpeed", Own(&C::_runSpeed))
        .Field("_avoidanceRadius", Own(&C::_avoidanceRadius))
        .Field("_patrolRadius", Own(&C::_patrolRadius))
        .Field("_patrolTimeTreshold", Own(&C::_patrolTimeTreshold))
        .Field("_rotationSpeed", Own(&C::_rotationSpeed))
        .Validate(CheckCreature)
        .Op("Hit", &C::Hit)
        .Op("Selected", &C::Selected)
        .Op("Deselected", &C::Deselected)
        .Op("Attack", &C::Attack)
        .Op("AttackStart", &C::AttackStart)
        .Op("AttackEnd", &C::AttackEnd)
        .Op("SetHealthBar", &C::SetHealthBar)
        .Op("ShowHealthBar", &C::ShowHealthBar)
        .Op("HideHealthBar", &C::HideHealthBar)
        .Op("Die", &C::Die)
        .Op("EnemyTypeEditor", &C::EnemyTypeEditorOp)
        .Op("EnemyTypeHardnessEditor", &C::EnemyTypeHardnessEditorOp);

    r.Register<EnemyAnimator>("EnemyAnimator");
    r.Register<EnemyAnimationEventHandler>("EnemyAnimationEventHandler")
        .Op("Attack", &EnemyAnimationEventHandler::Attack)
        .Op("CanAttack", &EnemyAnimationEventHandler::CanAttack)
        .Op("AttackStart", &EnemyAnimationEventHandler::AttackStart)
        .Op("AttackEnd", &EnemyAnimationEventHandler::AttackEnd);

    // TargetDummy declares its four fields itself, so their pointers need no Own. StandUp can be
    // called by name before the respawn time is over; it cancels the pending timer itself.
    r.Register<TargetDummy>("TargetDummy")
        .Field("_maxHealth", &TargetDummy::_maxHealth)
        .Field("_respawnTime", &TargetDummy::_respawnTime)
        .Field("_model", &TargetDummy::_model)
        .Field("_marker", &TargetDummy::_marker)
        .Op("Hit", &TargetDummy::Hit)
        .Op("StandUp", &TargetDummy::StandUp);

    RegisterBossComponents();
}

} // namespace enemies
