/*
 * Registers the open world's components: cameras, fading obstacles, dome doors, islands, caves,
 * the rover and the map. Each block ties keys to members and, where needed, names to methods that
 * can be called by name. Some types also have a Validate callback, which runs after this, when a
 * component is loaded. Most of these repair what they refuse, through RequireAtLeast or with a
 * test of their own, while the one for the camera positions only reports.
 */
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"
#include "player/camera_controller.h"
#include "player/camera_views.h"
#include "player/cave_controller.h"
#include "player/dome_doors.h"
#include "player/ex_camera_manager.h"
#include "player/ground_texture_adjuster.h"
#include "player/islands.h"
#include "player/jetpack_zones.h"
#include "player/map_controller.h"
#include "player/register.h"
#include "player/rover_controller.h"

#include <cmath>
#include <fmt/format.h>

namespace player
{

namespace
{

/// A finite value not below `min`; anything else is reported and replaced by `fallback` so the scene still loads.
void RequireAtLeast(float& value, float min, float fallback, const char* field, platform::LoadContext& ctx)
{
    // The negated comparison catches NaN, for which every comparison is false, as well as numbers
    // below `min`; the finite test is then needed for +inf, which passes the first. With `min` 0
    // and `fallback` 2, a value of -1 or NaN becomes 2, while 0 itself is kept.
    if (!(value >= min) || !std::isfinite(value))
    {
        // The field's name goes into the message itself and ctx.field is left alone. The report
        // comes before the replacement because it prints the refused value.
        ctx.Fail(fmt::format("{} must be a number of at least {}, found {}", field, min, value));
        value = fallback;
    }
}

} // namespace

void RegisterWorldComponents()
{
    using namespace game;
    platform::Registry& r = platform::Registry::Instance();

    // A delay of 0 is valid and stays; a negative or non-finite one becomes 2.
    r.Register<CameraController>("CameraController")
        .Field("_id", &CameraController::_id)
        .Field("_joystick", &CameraController::_joystick)
        .Field("_playerCam", &CameraController::_playerCam)
        .Field("_targetCam", &CameraController::_targetCam)
        .Field("_bossCam", &CameraController::_bossCam)
        .Field("delay", &CameraController::delay)
        .Op("MoveCamera", &CameraController::MoveCamera)
        .Op("ResetCam", &CameraController::ResetCam)
        .Op("OpenJoystick", &CameraController::OpenJoystick)
        .Op("OnPlayerEnterBossArea", &CameraController::OnPlayerEnterBossArea)
        .Validate([](CameraController& c, platform::LoadContext& ctx)
                  { RequireAtLeast(c.delay, 0.0f, 2.0f, "delay", ctx); });

    r.Register<EX_CameraManager>("EX_CameraManager")
        .Field("_laserGate", &EX_CameraManager::_laserGate)
        .Field("_jetpackGate", &EX_CameraManager::_jetpackGate)
        .Field("CameraPositions", &EX_CameraManager::CameraPositions)
        .Op("MoveCamera", &EX_CameraManager::MoveCamera)
        .Op("LookAtLaserGate", &EX_CameraManager::LookAtLaserGate)
        .Op("LookAtJetpackGateGate", &EX_CameraManager::LookAtJetpackGateGate)
        .Op("StartGame", &EX_CameraManager::StartGame)
        .Validate(
            [](EX_CameraManager& m, platform::LoadContext& ctx)
            {
                // Reported but not filled up: the list keeps the length it was loaded with, so a
                // check here does not guarantee two entries to code that indexes it.
                if (m.CameraPositions.size() < 2)
                {
                    ctx.Fail(fmt::format("CameraPositions needs the opening view and the play view, found {} entries",
                                         m.CameraPositions.size()));
                }
            });

    // Only the lower end is checked: a speed of 0 is kept and -0.1 becomes 0.125, but a large
    // finite number passes unchanged.
    r.Register<CameraFollow>("CameraFollow")
        .Field("target", &CameraFollow::target)
        .Field("smoothedSpeed", &CameraFollow::smoothedSpeed)
        .Validate([](CameraFollow& c, platform::LoadContext& ctx)
                  { RequireAtLeast(c.smoothedSpeed, 0.0f, 0.125f, "smoothedSpeed", ctx); });
    // Nothing to set and nothing to call, yet the type still has to be registered to be found by
    // its name. The other bare Register calls below are there for the same reason.
    r.Register<LookAtCamera>("LookAtCamera");
    r.Register<ObjectFader>("ObjectFader")
        .Field("fadeSpeed", &ObjectFader::fadeSpeed)
        .Field("fadeAmount", &ObjectFader::fadeAmount)
        .Field("Dofade", &ObjectFader::Dofade)
        .Validate(
            [](ObjectFader& f, platform::LoadContext& ctx)
            {
                // The two numbers are checked separately, so one bad value does not reset the
                // other: a speed of -1 with an amount of 0.5 ends as 10 and 0.5.
                RequireAtLeast(f.fadeSpeed, 0.0f, 10.0f, "fadeSpeed", ctx);
                RequireAtLeast(f.fadeAmount, 0.0f, 0.3f, "fadeAmount", ctx);
            });
    r.Register<ObstacleFadeController>("ObstacleFadeController")
        .Field("target", &ObstacleFadeController::target)
        .Field("targetHeight", &ObstacleFadeController::targetHeight);

    r.Register<DomeEnterTrigger>("DomeEnterTrigger")
        .Field("_sceneChange", &DomeEnterTrigger::_sceneChange)
        .Field("_camera", &DomeEnterTrigger::_camera)
        .Field("_target", &DomeEnterTrigger::_target)
        .Field("_sceneIndex", &DomeEnterTrigger::_sceneIndex)
        .Field("DomeEnter", &DomeEnterTrigger::DomeEnter)
        .Validate(
            [](DomeEnterTrigger& d, platform::LoadContext& ctx)
            {
                // An integer needs no finite test. Both 0, the boot scene, and negative numbers
                // are refused; there is no upper limit here, so an index past the end of the build
                // list passes this check.
                if (d._sceneIndex < 1)
                {
                    ctx.Fail(fmt::format("_sceneIndex must name a scene after the boot scene (1 or more), found {}",
                                         d._sceneIndex));
                    // Scene 1 is the lowest index the test above accepts.
                    d._sceneIndex = 1;
                }
            });
    r.Register<DomeExitTrigger>("DomeExitTrigger")
        .Field("_sceneChange", &DomeExitTrigger::_sceneChange)
        .Field("_camera", &DomeExitTrigger::_camera);

    r.Register<IslandController>("IslandController")
        .Field("_islandEnter", &IslandController::_islandEnter)
        .Field("_jetpackText", &IslandController::_jetpackText)
        .Field("_square", &IslandController::_square)
        .Field("_jetpackLevel", &IslandController::_jetpackLevel);
    r.Register<IslandTrigger>("IslandTrigger");
    // "_enterext" is spelled like the member, but the two are independent: correcting the string
    // alone would part the field from data that uses the present key.
    r.Register<LastDomeTextControl>("LastDomeTextControl")
        .Field("_enterext", &LastDomeTextControl::_enterext)
        .Field("_continueText", &LastDomeTextControl::_continueText)
        .Field("_islandTrigger", &LastDomeTextControl::_islandTrigger)
        .Op("OnLastDome", &LastDomeTextControl::OnLastDome);
    r.Register<JetpackZoneIndicator>("JetpackZoneIndicator");
    // The capital E is part of the registered name, so data that refers to this type has to spell
    // it the same way.
    r.Register<FirstJEtpackSawTrigger>("FirstJEtpackSawTrigger");

    r.Register<CaveController>("CaveController")
        .Field("_caveID", &CaveController::_caveID)
        .Field("_caveSprite", &CaveController::_caveSprite)
        .Field("_questionMarkSprite", &CaveController::_questionMarkSprite)
        .Op("ShowIndicator", &CaveController::ShowIndicator)
        .Op("HideIndicator", &CaveController::HideIndicator)
        .Op("CaveEnter", &CaveController::CaveEnter);
    r.Register<RoverController>("RoverController")
        .Field("_fillbar", &RoverController::_fillbar)
        .Field("_needFuel", &RoverController::_needFuel)
        .Field("_fuelText", &RoverController::_fuelText)
        .Op("Refuel", &RoverController::Refuel)
        .Op("ShowIndicator", &RoverController::ShowIndicator)
        .Validate(
            [](RoverController& rover, platform::LoadContext& ctx)
            {
                // Zero has to be refused as well, which RequireAtLeast cannot do because it
                // accepts its own minimum. The need is the divisor of the gauge's fill, and
                // GaugeFill would show an empty gauge for 0 however much was delivered.
                if (!(rover._needFuel > 0.0f) || !std::isfinite(rover._needFuel))
                {
                    ctx.Fail(fmt::format("_needFuel must be greater than zero, found {}", rover._needFuel));
                    // The same 3 as the class's initialiser, so a refused need acts like one that
                    // was never set; with it the gauge reaches its ceiling at 2.25 units.
                    rover._needFuel = 3.0f;
                }
            });
    // Two of these keys also appear under CaveController. Each is tied to the member of its own
    // class, so setting the sprites on one component does not set them on the other.
    r.Register<MapController>("MapController")
        .Field("_end", &MapController::_end)
        .Field("_caves", &MapController::_caves)
        .Field("_caveSprite", &MapController::_caveSprite)
        .Field("_questionMarkSprite", &MapController::_questionMarkSprite)
        .Op("UpdateCave", &MapController::UpdateCave);
    r.Register<GroundTextureAdjuster>("GroundTextureAdjuster");
}

} // namespace player
