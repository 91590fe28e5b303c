#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform
{
class GameObject;
class Image;
class Label;
} // namespace platform

namespace game
{

/// One island crossing: a sign that tells the jetpack level it needs (its plate white when the player has it, red
/// when not), and the five-second jetpack jump to the landing point on the next island, during which the game is
/// paused for input and oxygen.
class IslandController : public platform::Component
{
public:
    /// The jump: its height above the straight path, its length in seconds, and the model's turn.
    static constexpr float kJumpPower = 10.0f;
    static constexpr float kJumpSeconds = 5.0f;
    static constexpr float kTurnSeconds = 0.5f;

    // Designer fields.
    /// The landing point on the far island.
    platform::ObjectRef _islandEnter;
    platform::Handle<platform::Label> _jetpackText;
    /// The plate behind the sign.
    platform::Handle<platform::Image> _square;
    /// The jetpack level the crossing needs, counted from 1 (0 or less: the jetpack alone).
    int _jetpackLevel = 1;

    /// The sign's text for a needed level: "JETPACK REQUIRED" at 0 or less, else "JETPACK LEVEL " + level.
    static std::string SignText(int jetpackLevel);
    /// True when the jetpack is won and its stored level (from 0) reaches the crossing's need (from 1).
    bool IsOpen() const;

    /// The crossing: refused (false, nothing done) unless IsOpen(); else the jump starts (true).
    bool OnIslandTriggerEnter(platform::GameObject& player);

    void OnFirstFrame() override;

private:
    void Land(platform::GameObject& player);
};

/// The trigger of an island crossing, under its controller: the player stepping in asks for the crossing once; a
/// refused player must step out and in again.
class IslandTrigger : public platform::Component
{
public:
    /// True between the player stepping in and out.
    bool Triggered() const { return _triggered; }

    void OnCreated() override;
    void OnTriggerEntered(platform::Collider& other) override;
    void OnTriggerLeft(platform::Collider& other) override;

private:
    platform::Handle<IslandController> _islandController;
    bool _triggered = false;
};

/// The last dome's signs outdoors: when the introduction hands over the joystick (OnLastDomeShow) the "enter"
/// sign gives way to the "continue" sign and the crossing's trigger comes alive.
class LastDomeTextControl : public platform::Component
{
public:
    // Designer fields. The first keeps the spelling scene files use.
    platform::ObjectRef _enterext;
    platform::ObjectRef _continueText;
    platform::ObjectRef _islandTrigger;

    void OnLastDome();

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace game
