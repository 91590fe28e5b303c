/*
 * Binds the player's component classes to the engine's registry: each Register call gives a type
 * its name, each Field ties a key to a member, and each Op ties a name to a method. The Validate
 * callbacks are only handed over here; they run later, with the load context of the component
 * being loaded, and pass its numbers to CheckNumber, which reports a bad one and puts a usable one
 * in its place. RegisterComponents is the entry point and ends by calling RegisterWorldComponents,
 * so one call covers both groups.
 */
#include "player/register.h"

#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/physics/colliders.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "player/bullet_behaviour.h"
#include "player/jetpack_controller.h"
#include "player/laser_controller.h"
#include "player/mobile_joystick.h"
#include "player/oxygen_timer.h"
#include "player/player_animator.h"
#include "player/player_health.h"
#include "player/player_joystick_controller.h"
#include "player/player_weapon_controller.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace player
{

namespace
{

/// Reports a designer number that is not finite or is below `least` (or at it, unless `orEqual`), naming the field,
/// and puts `fallback` in its place.
void CheckNumber(float& value, float least, bool orEqual, float fallback, const char* field, platform::LoadContext& ctx)
{
    // The finite test comes first, so NaN and both infinities are refused whatever the bound. With
    // `least` 0, a value of 0 passes when `orEqual` is true and is refused when it is false; -1 is
    // refused either way.
    if (std::isfinite(value) && (value > least || (orEqual && value == least)))
    {
        return;
    }
    // A copy, because the next line overwrites ctx.field. It is put back after the report, so that
    // later messages from the same context do not carry this field's name.
    const std::string at = ctx.field;
    ctx.field = field;
    ctx.Fail(fmt::format("expected a finite number {} {}, found {}", orEqual ? "of at least" : "above", least, value));
    ctx.field = at;
    // Replaced only after the report, which prints the refused value.
    value = fallback;
}

} // namespace

// The compiler checks the member pointers below but not the strings beside them: a key that
// differs from the one in the data still compiles. Renaming a member is therefore harmless as long
// as its string stays as it is.
void RegisterComponents()
{
    using namespace game;
    platform::Registry& r = platform::Registry::Instance();

    // Text and value are paired by hand, so an enumerator added to PlayerState has no name here
    // until it gets its own pair.
    platform::RegisterEnum<PlayerState>(
        {{"Idle", PlayerState::Idle}, {"Run", PlayerState::Run}, {"Exitting", PlayerState::Exitting}});

    r.Register<MobileJoystick>("MobileJoystick")
        .Field("_joystickOutline", &MobileJoystick::_joystickOutline)
        .Field("_joystickKnob", &MobileJoystick::_joystickKnob)
        .Field("_moveFactor", &MobileJoystick::_moveFactor)
        .Op("ClickedJoystickZone", &MobileJoystick::ClickedJoystickZone)
        .Op("ShowJoystick", &MobileJoystick::ShowJoystick)
        .Op("HideJoystick", &MobileJoystick::HideJoystick);

    r.Register<PlayerJoystickController>("PlayerJoystickController")
        .Field("_mobileJoystick", &PlayerJoystickController::_mobileJoystick)
        .Field("_moveSpeed", &PlayerJoystickController::_moveSpeed)
        .Field("_domeMoveSpeed", &PlayerJoystickController::_domeMoveSpeed)
        .Field("_playerState", &PlayerJoystickController::_playerState)
        .Op("OnOxygenEmpty", &PlayerJoystickController::OnOxygenEmpty)
        .Op("MoveExit", &PlayerJoystickController::MoveExit);

    r.Register<JetpackController>("JetpackController")
        .Op("Thrust", &JetpackController::Thrust)
        .Op("StopThrust", &JetpackController::StopThrust);

    r.Register<OxygenTimer>("OxygenTimer")
        .Field("_oxygenText", &OxygenTimer::_oxygenText)
        .Field("_outOfOxygenPanel", &OxygenTimer::_outOfOxygenPanel)
        .Field("_sceneChange", &OxygenTimer::_sceneChange)
        .Op("CloseTimer", &OxygenTimer::CloseTimer);

    r.Register<PlayerHealthController>("PlayerHealthController")
        .Field("_maxHealth", &PlayerHealthController::_maxHealth)
        .Field("_healthBar", &PlayerHealthController::_healthBar)
        .Op("TakeDamage", &PlayerHealthController::TakeDamage)
        .Op("ShowHealthBar", &PlayerHealthController::ShowHealthBar)
        .Op("HideHealthBar", &PlayerHealthController::HideHealthBar)
        .Op("Die", &PlayerHealthController::Die);

    r.Register<PlayerDeadController>("PlayerDeadController")
        .Field("_sceneChange", &PlayerDeadController::_sceneChange)
        // The scene files' key keeps the spelling the designers gave it.
        .Field("_CompletePamel", &PlayerDeadController::_completePanel);

    // These are starting values for the weapon: range, damage and fire rate are later replaced by
    // those of the selected weapon. The fallbacks in the checks below repeat the class's own
    // initialisers (10, 10, 1 and 1), so a refused number ends up the same as one never set;
    // change both together.
    r.Register<PlayerWeaponController>("PlayerWeaponController")
        .Field("_guns", &PlayerWeaponController::_guns)
        .Field("_lookAtPoint", &PlayerWeaponController::_lookAtPoint)
        .Field("_bulletTemplate", &PlayerWeaponController::_bulletTemplate)
        .Field("_lookAtSpeed", &PlayerWeaponController::_lookAtSpeed)
        .Field("_enemyLayer", &PlayerWeaponController::_enemyLayer)
        .Field("_obstacleLayer", &PlayerWeaponController::_obstacleLayer)
        .Field("_oreLayer", &PlayerWeaponController::_oreLayer)
        .Field("_range", &PlayerWeaponController::_range)
        .Field("_damage", &PlayerWeaponController::_damage)
        .Field("_fireRate", &PlayerWeaponController::_fireRate)
        .Validate(
            [](PlayerWeaponController& w, platform::LoadContext& ctx)
            {
                // Zero is allowed for this and the next two numbers, hence `orEqual` true; a speed
                // of 0 only means that the aim weights do not follow the lock.
                CheckNumber(w._lookAtSpeed, 0, true, 10, "PlayerWeaponController._lookAtSpeed", ctx);
                CheckNumber(w._range, 0, true, 10, "PlayerWeaponController._range", ctx);
                CheckNumber(w._damage, 0, true, 1, "PlayerWeaponController._damage", ctx);
                // Zero is refused here because the first shot waits 1 / _fireRate seconds: a rate
                // of 4 gives 0.25 s, while 0 gives no finite wait.
                CheckNumber(w._fireRate, 0, false, 1, "PlayerWeaponController._fireRate", ctx);
            })
        .Op("DetectTarget", &PlayerWeaponController::DetectTarget)
        .Op("TargetOutOfRange", &PlayerWeaponController::TargetOutOfRange)
        .Op("OnOxygenEmpty", &PlayerWeaponController::OnOxygenEmpty);

    // The bound is exclusive: a speed of 0 or -5 is reported and becomes 20, while 0.1 stands.
    r.Register<BulletBehaviour>("BulletBehaviour")
        .Field("bulletSpeed", &BulletBehaviour::bulletSpeed)
        .Field("bulletCollider", &BulletBehaviour::bulletCollider)
        // A bullet that cannot move would never reach its target nor go back to the pool.
        .Validate([](BulletBehaviour& b, platform::LoadContext& ctx)
                  { CheckNumber(b.bulletSpeed, 0, false, 20, "BulletBehaviour.bulletSpeed", ctx); })
        .Op("DestroyBullet", &BulletBehaviour::DestroyBullet);

    // The beam's length must be above zero; 0, a negative number or NaN is reported and becomes
    // 10.
    r.Register<LaserController>("LaserController")
        .Field("_beam", &LaserController::_beam)
        .Field("_muzzlePoint", &LaserController::_muzzlePoint)
        .Field("_maxLength", &LaserController::_maxLength)
        .Field("_muzzleParticle", &LaserController::_muzzleParticle)
        .Field("_hitParticle", &LaserController::_hitParticle)
        .Field("_oreParticles", &LaserController::_oreParticles)
        .Validate([](LaserController& l, platform::LoadContext& ctx)
                  { CheckNumber(l._maxLength, 0, false, 10, "LaserController._maxLength", ctx); })
        .Op("Deactive", &LaserController::Deactive);

    r.Register<PlayerAnimator>("PlayerAnimator")
        .Field("_animator", &PlayerAnimator::_animator)
        .Field("_rotationSpeed", &PlayerAnimator::_rotationSpeed)
        .Op("RunAnimation", &PlayerAnimator::RunAnimation)
        .Op("Idle", &PlayerAnimator::Idle)
        .Op("ManageFireAnimation", &PlayerAnimator::ManageFireAnimation)
        .Op("HitAnimation", &PlayerAnimator::HitAnimation)
        .Op("DeadAnimation", &PlayerAnimator::DeadAnimation);

    // Being called from here, the world's components need no call of their own at start-up; a
    // second one would register the same types again.
    RegisterWorldComponents();
}

} // namespace player
