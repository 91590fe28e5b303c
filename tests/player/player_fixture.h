/*
 * Builds a small outdoor scene in code and lets tests drive it frame by frame with touches and
 * game time. The constructor sets up engine services and installs the scene builders, Open() loads
 * the scene and runs one frame, and Find() then looks up the objects the tests read. The yaw,
 * player state, ring size and any stored values are read while the scene is built or starts, so a
 * test sets them before Open(). Bus events live outside the scene, and for that reason a test
 * listens to them through a counter that unsubscribes itself.
 */
#pragma once

#include "app/setup.h"
#include "economy/currency_manager.h"
#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/flow_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "player/mobile_joystick.h"
#include "player/oxygen_timer.h"
#include "player/player_animator.h"
#include "player/player_health.h"
#include "player/player_joystick_controller.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace playertest
{

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    // The listener captures this, so the counter has to stay at one address while it is
    // subscribed; the deleted copy operations keep that true.
    explicit RaiseCounter(game::BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    // Without this, a raise after the counter has gone out of scope would write to a dead object.
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    // Declared ahead of the ticket, so it is already zero when the constructor subscribes.
    int count = 0;

private:
    game::BusEvent& _event;
    game::ListenerTicket _ticket;
};

/// An outdoor scene built by code at build index 1 (index 0 is an empty boot scene, 2 another scene): the managers,
/// a camera turned by `cameraYaw`, the HUD (joystick zone bound to the joystick and StatePlay, ring and knob, the
/// oxygen widget, the fade and both panels) and the character copied from the real Player template. 540 × 960
/// window; components and engine services come from the app's own setup, so everything runs as in the game.
class PlayerScene : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    PlayerScene()
    {
        app::RegisterAllComponents();

        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        // The layer names the templates use come with the build list.
        EXPECT_TRUE(files.LoadBuildList());
        app::AddEngineServices(world, false);
        // Set before a scene is loaded, so the HUD is laid out for this window from its first
        // frame.
        world.GetInput().SetScreenSize({540, 960});
        // The position in this list is the build index, so LoadSceneNow(1) runs BuildOutdoor. The
        // lambda captures the fixture and reads its settings at load time, not here. Index 2
        // builds nothing, which lets a test load "another scene" that has no character in it.
        flow.scenes.builders = {[](platform::World&) {}, [this](platform::World& w) { BuildOutdoor(w); },
                                [](platform::World&) {}};
    }

    /// Opens the outdoor scene and runs its first frame.
    void Open()
    {
        ASSERT_TRUE(world.LoadSceneNow(1));
        world.StepFrames(1);
        // Looks everything up afresh, so a test that calls Open() again does not keep pointers
        // into the scene before.
        Find();
    }

    void StepSeconds(float seconds) { flow.StepSeconds(seconds); }
    void StepFrames(int n) { world.StepFrames(n); }

    // The event is fed first and the frame stepped after it, so the game has handled the press by
    // the time this returns. A press, one drag and a release therefore take three frames, which
    // matters to tests that count time.
    void Press(platform::Vec2 pixels)
    {
        world.GetInput().FeedPointerDown(pixels);
        StepFrames(1);
    }
    void DragTo(platform::Vec2 pixels)
    {
        world.GetInput().FeedPointerMove(pixels);
        StepFrames(1);
    }
    void Release()
    {
        world.GetInput().FeedPointerUp();
        StepFrames(1);
    }

    // Needs a loaded scene that holds the managers, as the instance is dereferenced directly.
    game::EX_GameManager& Manager() { return *game::EX_GameManager::Instance(); }
    platform::Vec3 PlayerPosition() const { return player->Xform().Position(); }

    flowtest::FlowWorld flow;
    // Bound to the member above, so flow has to stay declared first.
    platform::World& world = flow.world;
    // What the scene builder made; valid after Open() until a reload.
    float cameraYaw = 0;
    // Copied to the character's movement component while the scene is built; a change after Open()
    // reaches only the next scene.
    game::PlayerState playerState = game::PlayerState::Run;
    /// Height of the joystick ring in canvas units (the knob's cap is twice this in pixels).
    float ringSize = 280;

    // The world owns these objects, and the fixture only points at them.
    platform::GameObject* player = nullptr;
    game::PlayerJoystickController* movement = nullptr;
    game::PlayerAnimator* playerAnimator = nullptr;
    game::PlayerHealthController* health = nullptr;
    platform::Animator* animator = nullptr;
    platform::CharacterController* controller = nullptr;
    game::MobileJoystick* joystick = nullptr;
    game::OxygenTimer* oxygen = nullptr;
    platform::GameObject* oxygenWidget = nullptr;
    platform::Label* oxygenLabel = nullptr;
    platform::GameObject* ring = nullptr;
    platform::Image* fade = nullptr;
    platform::GameObject* oxygenPanel = nullptr;
    platform::GameObject* deathPanel = nullptr;

private:
    // Makes a UI child from its anchor corners and its size. With both anchors at one point, as
    // for the panels at {0.5, 0.5}, the size is the box itself, 400 × 300; with anchors {0, 0} and
    // {1, 1} and size {0, 0} the box fills its parent.
    platform::GameObject& Rect(platform::World& w, platform::GameObject& parent, const char* name, platform::Vec2 amin,
                               platform::Vec2 amax, platform::Vec2 size)
    {
        platform::GameObject& o = w.CreateObject(name, &parent);
        auto& r = o.AddComponent<platform::UiRect>();
        r.anchorMin = amin;
        r.anchorMax = amax;
        r.sizeDelta = size;
        return o;
    }

    // Builds from the parts that need nothing towards those that refer to others: managers,
    // camera, HUD, then the character, which needs the joystick.
    void BuildOutdoor(platform::World& w)
    {
        platform::GameObject& managers = w.CreateObject("Managers");
        managers.AddComponent<game::EX_GameManager>();
        managers.AddComponent<game::EX_TimeManager>();
        managers.AddComponent<game::DPManager>();
        managers.AddComponent<game::PlayerStatManager>();
        managers.AddComponent<game::EX_CurrencyManager>();
        // Kept by reference because its fade image and its panel are made only later, with the
        // HUD.
        auto& dead = managers.AddComponent<game::PlayerDeadController>();

        platform::GameObject& camera = w.CreateObject("Main Camera");
        camera.AddComponent<platform::Camera>();
        camera.Xform().SetPosition({0, 10, -7});
        // From 10 up and 7 back, a pitch of 55 degrees points at the origin while the yaw is 0,
        // since 10 / 7 is about tan 55°.
        camera.Xform().SetEulerAngles({55, cameraYaw, 0});

        platform::GameObject& hud = w.CreateObject("HUD");
        hud.AddComponent<platform::Canvas>();
        auto& stick = hud.AddComponent<game::MobileJoystick>();
        platform::GameObject& zone = Rect(w, hud, "Zone", {0, 0}, {1, 1}, {0, 0});
        // Invisible, but it still gives a press something to land on. The ring, the knob and the
        // fade lie over it and switch raycastTarget off, so they do not take the press away.
        zone.AddComponent<platform::Image>().color = platform::Color(0);
        auto& pointer = zone.AddComponent<platform::PointerDownZone>();
        // The bindings name the component and the operation as text, so both have to match the
        // registered names exactly; the compiler cannot check them. One press reaches both the
        // joystick and the game manager.
        platform::EventBinding click;
        click.target = hud.Ref();
        click.component = "MobileJoystick";
        click.op = "ClickedJoystickZone";
        platform::EventBinding play;
        play.target = managers.Ref();
        play.component = "EX_GameManager";
        play.op = "StatePlay";
        pointer.onPointerDown = {click, play};

        platform::GameObject& ringObject = Rect(w, hud, "Ring", {0, 0}, {0, 0}, {ringSize, ringSize});
        ringObject.AddComponent<platform::Image>().raycastTarget = false;
        // A child of the ring, anchored at its middle, so it travels with the ring wherever that
        // is placed.
        platform::GameObject& knob = Rect(w, ringObject, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 60});
        knob.AddComponent<platform::Image>().raycastTarget = false;
        stick._joystickOutline = ringObject.GetComponent<platform::UiRect>()->Self<platform::UiRect>();
        stick._joystickKnob = knob.GetComponent<platform::UiRect>()->Self<platform::UiRect>();

        platform::GameObject& widget = Rect(w, hud, "Oxygen", {0.5f, 1}, {0.5f, 1}, {300, 120});
        auto& timer = widget.AddComponent<game::OxygenTimer>();
        platform::GameObject& text = Rect(w, widget, "Text", {0, 0}, {1, 1}, {0, 0});
        auto& label = text.AddComponent<platform::Label>();
        label.color = platform::Color(1);
        // One image serves both the oxygen timer and the death controller. It starts clear and
        // switched off, so a test can tell from ActiveSelf() that a fade has begun.
        platform::GameObject& fadeObject = Rect(w, hud, "Fade", {0, 0}, {1, 1}, {0, 0});
        auto& fadeImage = fadeObject.AddComponent<platform::Image>();
        fadeImage.color = platform::Color(0, 0, 0, 0);
        fadeImage.raycastTarget = false;
        fadeObject.SetActive(false);
        platform::GameObject& outPanel = Rect(w, hud, "Out Of Oxygen", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300});
        outPanel.SetActive(false);
        platform::GameObject& deadPanel = Rect(w, hud, "Death", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300});
        deadPanel.SetActive(false);
        timer._oxygenText = label.Self<platform::Label>();
        timer._sceneChange = fadeImage.Self<platform::Image>();
        timer._outOfOxygenPanel = outPanel.Ref();
        dead._sceneChange = fadeImage.Self<platform::Image>();
        dead._completePanel = deadPanel.Ref();

        auto* files = w.GetService<platform::SceneFiles>();
        platform::GameObject* tpl = files->Template(w, "Player");
        ASSERT_NE(tpl, nullptr) << "the Player template loads";
        platform::GameObject& character = w.Instantiate(*tpl);
        auto* move = character.GetComponent<game::PlayerJoystickController>();
        // The template cannot know a joystick made in this function, so the copy is given it here,
        // before the first frame runs.
        move->_mobileJoystick = stick.Self<game::MobileJoystick>();
        move->_playerState = playerState;
    }

    // Starts from the movement component and takes the character's other root components from the
    // same object. The animator and the oxygen label sit on children, hence the search downwards.
    void Find()
    {
        movement = world.FindObjectOfType<game::PlayerJoystickController>();
        ASSERT_NE(movement, nullptr);
        player = &movement->Object();
        playerAnimator = player->GetComponent<game::PlayerAnimator>();
        health = player->GetComponent<game::PlayerHealthController>();
        controller = player->GetComponent<platform::CharacterController>();
        animator = player->GetComponentInChildren<platform::Animator>();
        joystick = world.FindObjectOfType<game::MobileJoystick>();
        oxygen = world.FindObjectOfType<game::OxygenTimer>();
        oxygenWidget = &oxygen->Object();
        oxygenLabel = oxygenWidget->GetComponentInChildren<platform::Label>();
        ring = world.Find("/HUD")->FindChild("Ring");
        // The fade and both panels start switched off, so this lookup has to reach inactive
        // children as well.
        fade = world.Find("/HUD")->FindChild("Fade")->GetComponent<platform::Image>();
        oxygenPanel = world.Find("/HUD")->FindChild("Out Of Oxygen");
        deathPanel = world.Find("/HUD")->FindChild("Death");
    }
};

} // namespace playertest
