#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game
{

/// The runner's other controller: dragging turns the character within ±rotateClamp degrees of straight ahead and
/// it runs along its facing; with autoCentering it turns back when the finger is off, with keepWalking it keeps
/// running. Acts only while the game is in Play. The character has a rigid body and an animator (bool "Running").
class PlayerRunnerController : public platform::Component
{
public:
    /// Drag in screen fractions × sensitivity × frame time × this is the turn in degrees.
    static constexpr float kTurnScale = 1000;
    /// Share of the way back to straight ahead that auto-centring turns per frame.
    static constexpr float kCentering = 0.05f;

    // Designer fields.
    bool autoCentering = true;
    bool keepWalking = true;
    /// Turn per unit of drag.
    float sensitivity = 1;
    /// Running speed along the facing.
    float speed = 8;
    /// Largest turn, degrees, either side of straight ahead.
    float rotateClamp = 30;
    /// x stays within ±xPosClamp.
    float xPosClamp = 4;

    void OnFrame() override;

    /// The new yaw (degrees, in [0, 360)) for a drag of `dragX` screen fractions in a frame of `dt` seconds.
    static float TurnedYaw(float yaw, float dragX, float sensitivity, float dt, float rotateClamp);
    /// The yaw one auto-centring frame later: 5 % of the way to 0 along the shorter arc.
    static float CenteredYaw(float yaw);

    bool Holding() const { return holding; }

private:
    void SetVelocity(const platform::Vec3& v);
    void SetRunning(bool running);

    bool holding = false;
    platform::Vec2 pos1{0};
    platform::Vec2 pos2{0};
    bool initWalk = false;
};

} // namespace game
