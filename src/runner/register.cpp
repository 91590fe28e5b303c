/*
 * Gives the platform's registry the names of the runner stage's component types, their fields and
 * their callable operations, and attaches checks that can swap unusable numbers for working
 * defaults. RegisterComponents is the sole entry point: it describes the enumerations, then hands
 * one registry to a function per group of components. Inside those, a validator passes fields to
 * the Require helpers, which test a value, send a message through Report and overwrite the field
 * in place. A validator therefore changes the component it checks, while a good value passes
 * through untouched.
 */
#include "runner/register.h"

#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/tween.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphics.h"
#include "runner/fin_wall.h"
#include "runner/gate_behaviour.h"
#include "runner/level_end.h"
#include "runner/obstacle_movement.h"
#include "runner/obstacle_rl.h"
#include "runner/obstacles.h"
#include "runner/platforms.h"
#include "runner/player_controller.h"
#include "runner/player_runner_controller.h"
#include "runner/quadradic_curve.h"
#include "runner/runner_animator.h"
#include "runner/runner_bullet.h"
#include "runner/stage_trigger.h"
#include "runner/track.h"
#include "runner/traps.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace runner
{

namespace
{

using namespace game;
using platform::LoadContext;

/// Reports a bad value under its own field name and puts `fallback` in its place, so the scene still plays.
void Report(LoadContext& ctx, std::string_view field, const std::string& what)
{
    // With ctx.field at "PlayerController" and field "runSpeed", the message goes out under
    // "PlayerController.runSpeed". The old text is copied first because the next line overwrites
    // it.
    const std::string type = ctx.field;
    ctx.field = fmt::format("{}.{}", type, field);
    ctx.Fail(what);
    // Putting the prefix back lets one validator report several fields; otherwise the next one
    // would come out as "PlayerController.runSpeed.slowFactor".
    ctx.field = type;
}

// Accepts any finite number, zero and negatives included, and uses the fallback for NaN and either
// infinity.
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
    // The finite test is needed beside the comparison: NaN < 0 is false, so NaN would slip
    // through, and so would positive infinity. Zero passes.
    if (!std::isfinite(v) || v < 0)
    {
        Report(ctx, field, fmt::format("must not be negative, found {}", v));
        v = fallback;
    }
}

void RequirePositive(float& v, float fallback, std::string_view field, LoadContext& ctx)
{
    // Zero is refused here, which makes this the check for divisors and for speeds that must make
    // progress. Writing !(v > 0) also turns NaN away by itself.
    if (!std::isfinite(v) || !(v > 0))
    {
        Report(ctx, field, fmt::format("must be greater than zero, found {}", v));
        v = fallback;
    }
}

// Takes no fallback: one bad component, as in (2, NaN, 5), discards the whole vector and leaves
// (0, 0, 0).
void RequireFinite(platform::Vec3& v, std::string_view field, LoadContext& ctx)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    {
        Report(ctx, field, "must hold finite numbers");
        v = platform::Vec3(0);
    }
}

/// An enumeration read from a number may hold a value no name has.
template <class E> void RequireEnum(E& v, int count, E fallback, std::string_view field, LoadContext& ctx)
{
    // Accepted numbers are 0 to count - 1, so with count 4 a 3 passes while 4 and -1 are replaced.
    // The count is passed by hand in the calls, so an enumerator added at the end is refused until
    // the count for its type is raised.
    const int i = static_cast<int>(v);
    if (i < 0 || i >= count)
    {
        Report(ctx, field, fmt::format("must be one of the {} named values, found {}", count, i));
        v = fallback;
    }
}

template <class T> void RequirePair(std::vector<T>& list, std::string_view field, LoadContext& ctx)
{
    // An empty list is left alone without a report, so a component may go without the pair.
    if (!list.empty() && list.size() != 2)
    {
        Report(
            ctx, field,
            fmt::format("must hold two entries (for a negative number, then for zero or more), found {}", list.size()));
        // A short list repeats its last entry and a long one is cut: {a} becomes {a, a}, and {a,
        // b, c} becomes {a, b}. The empty test above matters here too, as back() on an empty
        // vector is undefined.
        list.resize(2, list.back());
    }
}

// Ties text names to enumeration values. These tables set names only; the numbers accepted by the
// validators come from the counts given to RequireEnum, so a new value needs a change in both
// places.
void RegisterEnums()
{
    using platform::Ease;
    // InOutBack has to stay the highest value, since the check on Phase::easeType derives its
    // limit from it.
    platform::RegisterEnum<Ease>({{"Linear", Ease::Linear},
                                  {"InQuad", Ease::InQuad},
                                  {"OutQuad", Ease::OutQuad},
                                  {"InOutQuad", Ease::InOutQuad},
                                  {"InCubic", Ease::InCubic},
                                  {"OutCubic", Ease::OutCubic},
                                  {"InOutCubic", Ease::InOutCubic},
                                  {"InSine", Ease::InSine},
                                  {"OutSine", Ease::OutSine},
                                  {"InOutSine", Ease::InOutSine},
                                  {"InBack", Ease::InBack},
                                  {"OutBack", Ease::OutBack},
                                  {"InOutBack", Ease::InOutBack}});
    // Five values with none among them, matching the count of 5 in the PlayerController check.
    // PlatformTypes below has no none and is checked with 4.
    platform::RegisterEnum<PlatformStates>({{"none", PlatformStates::none},
                                            {"backward", PlatformStates::backward},
                                            {"forward", PlatformStates::forward},
                                            {"left", PlatformStates::left},
                                            {"right", PlatformStates::right}});
    platform::RegisterEnum<PlatformTypes>({{"backward", PlatformTypes::backward},
                                           {"forward", PlatformTypes::forward},
                                           {"left", PlatformTypes::left},
                                           {"right", PlatformTypes::right}});
    platform::RegisterEnum<GateTypes>(
        {{"FireRate", GateTypes::FireRate}, {"Damage", GateTypes::Damage}, {"Range", GateTypes::Range}});
    platform::RegisterEnum<game::mode>(
        {{"rotate", game::mode::rotate}, {"move", game::mode::move}, {"explode", game::mode::explode}});
}

void RegisterMovement(platform::Registry& r)
{
    using P = PlayerController;
    // The quoted names are separate from the member pointers: renaming a member leaves the
    // registered name as it was, while editing the text changes the name the registry knows.
    r.Register<P>("PlayerController")
        .Field("clampValue", &P::clampValue)
        .Field("canMove", &P::canMove)
        .Field("canShoot", &P::canShoot)
        .Field("runSpeedSideways", &P::runSpeedSideways)
        .Field("runSpeed", &P::runSpeed)
        .Field("ObstacleHit", &P::ObstacleHit)
        .Field("slowFactor", &P::slowFactor)
        .Field("boostFactor", &P::boostFactor)
        .Field("RLPlatformSpeed", &P::RLPlatformSpeed)
        .Field("currentPlatformFactor", &P::currentPlatformFactor)
        .Field("platformState", &P::platformState)
        .Field("BulletSpawnPos", &P::BulletSpawnPos)
        .Field("BulletTemplate", &P::BulletTemplate)
        .Field("obstacleSlowFactor", &P::obstacleSlowFactor)
        .Validate(
            [](P& c, LoadContext& ctx)
            {
                // Zero is a legal clamp; a negative or non-finite one becomes 4.
                RequireNonNegative(c.clampValue, 4, "clampValue", ctx);
                RequireFinite(c.runSpeedSideways, 1, "runSpeedSideways", ctx);
                RequireNonNegative(c.runSpeed, 8, "runSpeed", ctx);
                RequireFinite(c.slowFactor, 0.7f, "slowFactor", ctx);
                RequireFinite(c.boostFactor, 1.5f, "boostFactor", ctx);
                RequireFinite(c.RLPlatformSpeed, 12, "RLPlatformSpeed", ctx);
                // Stricter than the other factors: 0 is replaced by 1 here, whereas
                // obstacleSlowFactor below may be 0.
                RequirePositive(c.currentPlatformFactor, 1, "currentPlatformFactor", ctx);
                // An out-of-range number becomes none, so a bad value does not put the player
                // under one of the four directions.
                RequireEnum(c.platformState, 5, PlatformStates::none, "platformState", ctx);
                RequireNonNegative(c.obstacleSlowFactor, 0.4f, "obstacleSlowFactor", ctx);
            });

    using R = PlayerRunnerController;
    r.Register<R>("PlayerRunnerController")
        .Field("autoCentering", &R::autoCentering)
        .Field("keepWalking", &R::keepWalking)
        .Field("sensitivity", &R::sensitivity)
        .Field("speed", &R::speed)
        .Field("rotateClamp", &R::rotateClamp)
        .Field("xPosClamp", &R::xPosClamp)
        .Validate(
            [](R& c, LoadContext& ctx)
            {
                // Sensitivity and speed keep whatever sign they have, while the two clamps after
                // them must be zero or more.
                RequireFinite(c.sensitivity, 1, "sensitivity", ctx);
                RequireFinite(c.speed, 8, "speed", ctx);
                RequireNonNegative(c.rotateClamp, 30, "rotateClamp", ctx);
                RequireNonNegative(c.xPosClamp, 4, "xPosClamp", ctx);
            });

    r.Register<Platforms>("Platforms")
        .Field("PlatformType", &Platforms::PlatformType)
        .Field("speedFactor", &Platforms::speedFactor)
        .Field("BfMaterial", &Platforms::BfMaterial)
        .Field("LRMaterial", &Platforms::LRMaterial)
        .Validate(
            [](Platforms& c, LoadContext& ctx)
            {
                // There is no neutral type to fall back on, so a bad number turns the strip into a
                // forward one.
                RequireEnum(c.PlatformType, 4, PlatformTypes::forward, "PlatformType", ctx);
                // A backward strip divides by it.
                RequirePositive(c.speedFactor, 1, "speedFactor", ctx);
            });

    r.Register<QuadradicCurve>("QuadradicCurve")
        .Field("A", &QuadradicCurve::A)
        .Field("B", &QuadradicCurve::B)
        .Field("control", &QuadradicCurve::control)
        .Op("SetRandomControl", &QuadradicCurve::SetRandomControl);
    r.Register<Folower>("Folower")
        .Field("curve", &Folower::curve)
        .Field("speed", &Folower::speed)
        .Field("_angle", &Folower::_angle)
        .Validate(
            [](Folower& c, LoadContext& ctx)
            {
                // Both numbers may be negative; NaN and the infinities are what gets replaced.
                RequireFinite(c.speed, 1, "speed", ctx);
                RequireFinite(c._angle, 400, "_angle", ctx);
            });

    r.Register<RunnerBullet>("RunnerBullet")
        .Field("speed", &RunnerBullet::speed)
        .Field("hitLayers", &RunnerBullet::hitLayers)
        .Validate(
            [](RunnerBullet& c, LoadContext& ctx)
            {
                // The bullet counts its flight by speed times frame time. At speed 0 the distance
                // flown would stay at 0 and never reach a positive range, so a bullet that hits
                // nothing would not go back to the pool.
                RequirePositive(c.speed, 30, "speed", ctx);
                // A name without a layer is reported but stays in the list, with nothing put in
                // its place. RunnerBullet::OnCreated skips it when building the mask, so the
                // bullet still hits the layers that do exist.
                for (const std::string& name : c.hitLayers)
                {
                    if (platform::Layers::Index(name) < 0)
                    {
                        Report(ctx, "hitLayers", fmt::format("no layer is named \"{}\"", name));
                    }
                }
            });
    r.Register<RunnerAnimator>("RunnerAnimator");
    r.Register<StageTrigger>("StageTrigger").Op("Interact", &StageTrigger::Interact);
    // sideShare is not held to the range 0 to 1: any finite number loads as it is, and others
    // become 0.35.
    r.Register<TrackFollower>("TrackFollower")
        .Field("target", &TrackFollower::target)
        .Field("sideShare", &TrackFollower::sideShare)
        .Validate([](TrackFollower& c, LoadContext& ctx) { RequireFinite(c.sideShare, 0.35f, "sideShare", ctx); });
    r.Register<TrackProgress>("TrackProgress").Field("finish", &TrackProgress::finish);
}

void RegisterGates(platform::Registry& r)
{
    using G = GateBehaviour;
    // The cast on Hit fixes the registered operation to the form that takes no arguments, the same
    // one a bullet calls. With overloads of Hit, the bare member pointer would not tell the
    // compiler which is meant.
    r.Register<G>("GateBehaviour")
        .Field("GateHolder", &G::GateHolder)
        .Field("Gate", &G::Gate)
        .Field("GateObject", &G::GateObject)
        .Field("LimitedObject", &G::LimitedObject)
        .Field("NeighbourGates", &G::NeighbourGates)
        .Field("isLimitedGate", &G::isLimitedGate)
        .Field("LimitValue", &G::LimitValue)
        .Field("LimitHolder", &G::LimitHolder)
        .Field("LimitText", &G::LimitText)
        .Field("isLockedGate", &G::isLockedGate)
        .Field("_lockedGateValue", &G::_lockedGateValue)
        .Field("LockedGateCanvas", &G::LockedGateCanvas)
        .Field("LockedGateSlider", &G::LockedGateSlider)
        .Field("LockedGateMaterial", &G::LockedGateMaterial)
        .Field("LockedLimitedGateMaterial", &G::LockedLimitedGateMaterial)
        .Field("_gateType", &G::_gateType)
        .Field("_gateValue", &G::_gateValue)
        .Field("GateCanvas", &G::GateCanvas)
        .Field("GateBG", &G::GateBG)
        .Field("GateTitleText", &G::GateTitleText)
        .Field("GateValueText", &G::GateValueText)
        .Field("GateMaterials", &G::GateMaterials)
        .Field("LimitedMaterials", &G::LimitedMaterials)
        .Field("GateColors", &G::GateColors)
        .Op("Interact", &G::Interact)
        .Op("CloseGate", &G::CloseGate)
        .Op("Hit", static_cast<void (G::*)()>(&G::Hit))
        .Validate(
            [](G& c, LoadContext& ctx)
            {
                RequireEnum(c._gateType, 3, GateTypes::FireRate, "_gateType", ctx);
                // A negative gate value is legal, which is why the materials and colours below
                // come in pairs chosen by sign.
                RequireFinite(c._gateValue, 0, "_gateValue", ctx);
                RequireFinite(c.LimitValue, 1, "LimitValue", ctx);
                // Unlike the gate's own value, the locked value may not go below zero; a bad one
                // becomes 0.
                RequireNonNegative(c._lockedGateValue, 0, "_lockedGateValue", ctx);
                // In each of the three lists entry 0 stands for a negative number and entry 1 for
                // zero or more, so the order matters. A list with a single entry ends up with the
                // same look for both signs.
                RequirePair(c.GateMaterials, "GateMaterials", ctx);
                RequirePair(c.LimitedMaterials, "LimitedMaterials", ctx);
                RequirePair(c.GateColors, "GateColors", ctx);
            });
}

void RegisterObstacles(platform::Registry& r)
{
    r.Register<Obstacles>("Obstacles")
        .Field("DestroyOnHit", &Obstacles::DestroyOnHit)
        .Field("ObstacleHealth", &Obstacles::ObstacleHealth)
        .Op("Interact", &Obstacles::Interact)
        .Validate(
            [](Obstacles& c, LoadContext& ctx)
            {
                // Health counts touches, so 1 is the smallest that works. A 0 or -2 becomes 3, not
                // the nearest legal value 1.
                if (c.ObstacleHealth < 1)
                {
                    Report(ctx, "ObstacleHealth", fmt::format("must be at least 1 touch, found {}", c.ObstacleHealth));
                    c.ObstacleHealth = 3;
                }
            });

    using M = ObstacleMovement;
    r.Register<M>("ObstacleMovement")
        .Field("isHit", &M::isHit)
        .Field("hasIdleMovement", &M::hasIdleMovement)
        .Field("target", &M::target)
        .Field("targetTime", &M::targetTime)
        .Field("hasHitMovement", &M::hasHitMovement)
        .Field("movementTimeX", &M::movementTimeX)
        .Field("movementSpeedZ", &M::movementSpeedZ)
        .Field("movementDir", &M::movementDir)
        .Field("stopAllMovementOnDistanceComplete", &M::stopAllMovementOnDistanceComplete)
        .Field("isTaked", &M::isTaked)
        .Op("Hit", &M::Hit)
        .Validate(
            [](M& c, LoadContext& ctx)
            {
                // The two vectors use the overload without a fallback, so a bad target or
                // movementDir becomes zero in all three axes. The numbers between them fall back
                // to 1 and may have either sign.
                RequireFinite(c.target, "target", ctx);
                RequireFinite(c.targetTime, 1, "targetTime", ctx);
                RequireFinite(c.movementTimeX, 1, "movementTimeX", ctx);
                RequireFinite(c.movementSpeedZ, 1, "movementSpeedZ", ctx);
                RequireFinite(c.movementDir, "movementDir", ctx);
            });

    r.Register<ObstacleRL>("ObstacleRL")
        .Field("Wall", &ObstacleRL::Wall)
        .Field("Spike", &ObstacleRL::Spike)
        .Field("Saw", &ObstacleRL::Saw)
        .Field("WallObs", &ObstacleRL::WallObs)
        .Field("SpikeObs", &ObstacleRL::SpikeObs)
        .Field("SawObs", &ObstacleRL::SawObs);

    // Phase is a plain struct held in a list by Traps, not a component, so it goes through
    // RegisterStruct. It has no validator here; Traps checks its entries, because only the owner
    // knows the index to put in a message.
    platform::RegisterStruct<Phase>()
        .Field("mode", &Phase::mode)
        .Field("vector", &Phase::vector)
        .Field("time", &Phase::time)
        .Field("easeType", &Phase::easeType)
        .Field("delay", &Phase::delay);
    r.Register<Traps>("Traps")
        .Field("Phases", &Traps::Phases)
        .Field("startDelay", &Traps::startDelay)
        .Op("PhaseController", &Traps::PhaseController)
        .Validate(
            [](Traps& c, LoadContext& ctx)
            {
                // Zero is allowed and means no wait; a negative or non-finite delay becomes 0 as
                // well.
                RequireNonNegative(c.startDelay, 0, "startDelay", ctx);
                for (size_t i = 0; i < c.Phases.size(); ++i)
                {
                    // Taken by reference so that the fallbacks land in the stored phase and not in
                    // a copy.
                    Phase& p = c.Phases[i];
                    // Gives messages the position in the list: a bad time in the third phase is
                    // reported with the path "Phases[2].time" after the component's prefix. The
                    // joined strings below are temporaries that live until each call returns, long
                    // enough for the string_view parameter.
                    const std::string at = fmt::format("Phases[{}]", i);
                    // A mode outside the three named ones becomes explode, and the phase stays in
                    // the list, so the later phases keep their index.
                    RequireEnum(p.mode, 3, game::mode::explode, at + ".mode", ctx);
                    // The count is the last easing's number plus one, so inserting an easing
                    // before InOutBack needs no change here, but one added after it would be
                    // refused.
                    RequireEnum(p.easeType, static_cast<int>(platform::Ease::InOutBack) + 1, platform::Ease::OutQuad,
                                at + ".easeType", ctx);
                    RequireFinite(p.vector, at + ".vector", ctx);
                    // A time of 0 is accepted, and so is a delay of 0; bad values of either become
                    // 0.
                    RequireNonNegative(p.time, 0, at + ".time", ctx);
                    RequireNonNegative(p.delay, 0, at + ".delay", ctx);
                }
            });
}

void RegisterFinish(platform::Registry& r)
{
    // Hit is cast to its form without arguments, as for the gates. The validator tests the wall's
    // health for being finite only, so zero and negative healths load unchanged.
    r.Register<FinWall>("FinWall")
        .Field("_wallHealth", &FinWall::_wallHealth)
        .Field("WallHealthText", &FinWall::WallHealthText)
        .Field("WallMoney", &FinWall::WallMoney)
        .Field("Wall", &FinWall::Wall)
        .Field("Armor", &FinWall::Armor)
        .Op("Interact", &FinWall::Interact)
        .Op("Hit", static_cast<void (FinWall::*)()>(&FinWall::Hit))
        .Validate([](FinWall& c, LoadContext& ctx) { RequireFinite(c._wallHealth, 1, "_wallHealth", ctx); });

    // No validator is attached, so LevelEnd's fields keep the values they were loaded with.
    r.Register<LevelEnd>("LevelEnd")
        .Field("WallArmor", &LevelEnd::WallArmor)
        .Field("FinRoadTemplate", &LevelEnd::FinRoadTemplate)
        .Field("EndTemplate", &LevelEnd::EndTemplate)
        .Field("RoadSpawnZ", &LevelEnd::RoadSpawnZ)
        .Field("HighScoreFlag", &LevelEnd::HighScoreFlag)
        .Op("ShowHighScore", &LevelEnd::ShowHighScore);
}

} // namespace

void RegisterComponents()
{
    // The registry is a shared instance taken by reference, so what the group functions add is
    // seen by its other users.
    platform::Registry& r = platform::Registry::Instance();
    // The enumerations are described before the components whose fields hold them, such as
    // platformState, _gateType and the mode of a phase. They go through free functions of the
    // platform, so this call needs no registry argument.
    RegisterEnums();
    RegisterMovement(r);
    RegisterGates(r);
    RegisterObstacles(r);
    RegisterFinish(r);
}

} // namespace runner
