// The window over SDL's offscreen driver: refusing to open a window nobody can see, and turning SDL's mouse, touch,
// key, focus and quit events into the game's input.

#include "platform/core/input.h"
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

/// Unsets environment variables for one scope and puts the old values back.
class ScopedUnsetEnv
{
public:
    // Keeps the name pointers without copying the text, so the names must outlive this object, as
    // string literals do. Each old value is copied before the variable is unset, because the
    // pointer from getenv need not stay valid after that.
    ScopedUnsetEnv(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            const char* old = std::getenv(name);
            _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            unsetenv(name);
        }
    }
    ~ScopedUnsetEnv()
    {
        for (const auto& [name, value] : _saved)
        {
            // A variable that did not exist before is not set here, which keeps "unset" apart from
            // "set but empty".
            if (value)
            {
                setenv(name, value->c_str(), 1);
            }
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST(Window, WithoutADisplayAWindowIsRefusedAndHeadlessStillOpens)
{
    // SDL can be told its driver by the first variable and finds X and Wayland through the other
    // two, so all three have to go. They stay unset for the headless half of the test as well.
    ScopedUnsetEnv env({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    std::string error;
    if (auto window = Window::Open(WindowOptions{}, error))
    {
        // With X and Wayland out of reach only a console's DRM device could still show a window.
        if (std::filesystem::exists("/dev/dri"))
        {
            GTEST_SKIP() << "this machine can show a window on its console; nothing to refuse";
        }
        FAIL() << "a window opened with no display to show it on";
    }
    EXPECT_NE(error.find("display"), std::string::npos) << error;

    WindowOptions headless;
    headless.headless = true;
    auto offscreen = Window::Open(headless, error);
    if (!offscreen)
    {
        GTEST_SKIP() << "no headless GL context here (" << error << ")";
    }
    EXPECT_EQ(offscreen->DrawableSize(), Vec2(540, 960)) << "portrait 540 x 960 by default";
    EXPECT_TRUE(offscreen->Headless());
    std::string again;
    // `offscreen` is still alive here, which is what makes this second Open fail. A separate
    // string shows that the refusal gives a reason of its own.
    EXPECT_EQ(Window::Open(headless, again), nullptr) << "one window at a time";
    EXPECT_FALSE(again.empty());
}

class WindowEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WindowOptions options;
        options.headless = true;
        window = Window::Open(options, error);
        if (!window)
        {
            // Skipping in SetUp also skips the test body, so the tests can use `window` without
            // checking it.
            GTEST_SKIP() << "no headless GL context here (" << error << ")";
        }
    }
    /// Queues events as SDL would deliver them, then runs one frame of input.
    void Frame(std::initializer_list<SDL_Event> events)
    {
        // Taken by value because SDL_PushEvent wants a pointer to a non-const event and the
        // elements of the list are const.
        for (SDL_Event e : events)
        {
            SDL_PushEvent(&e);
        }
        // Polling hands the events to `input` and BeginFrame then makes them the current frame's
        // state. The pressed and released checks after a call to Frame are therefore about that
        // call's events alone.
        window->PollEvents(input);
        input.BeginFrame(0);
    }
    // Coordinates are SDL's, in pixels from the top left. Motion and button events lay out the
    // SDL_Event union differently, so each kind has to be filled through its own member.
    static SDL_Event Mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // SDL gives touch positions as fractions of the window, 0 to 1 from the top left, not in
    // pixels.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Fills in the scancode but no key symbol, so the tests rely on the window mapping keys by
    // their physical place. Within the fixture this name hides platform::Key, which is why the
    // tests spell that one out.
    static SDL_Event Key(Uint32 type, SDL_Scancode code, int repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }

    std::string error;
    std::unique_ptr<Window> window;
    Input input;
};

TEST_F(WindowEvents, TheMouseIsTheFingerInPixelsFromTheBottomLeft)
{
    Frame({Mouse(SDL_MOUSEMOTION, 5, 5)});
    EXPECT_FALSE(input.PointerHeld()) << "a hovering mouse is no finger";
    EXPECT_EQ(input.ScreenSize(), Vec2(540, 960));

    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)});
    EXPECT_TRUE(input.PointerDown());
    // y is turned over: 960 - 200 = 760.
    EXPECT_EQ(input.PointerPosition(), Vec2(100, 760));
    Frame({Mouse(SDL_MOUSEMOTION, 130, 150)});
    // x moves 130 - 100 = 30. y goes from 760 to 960 - 150 = 810, so the delta is +50 although
    // SDL's own y went down.
    EXPECT_EQ(input.PointerDelta(), Vec2(30, 50)) << "dragging up the screen is +y";
    Frame({Mouse(SDL_MOUSEBUTTONUP, 130, 150)});
    EXPECT_TRUE(input.PointerUp());
    EXPECT_FALSE(input.PointerHeld());
}

TEST_F(WindowEvents, TheFirstTouchDrivesThePointerUntilItLifts)
{
    Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f)});
    EXPECT_TRUE(input.PointerDown());
    // 0.5 of 540 is 270, and 0.25 from the top is 0.75 from the bottom, 720 of 960.
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 720));
    // A second finger and the mouse are ignored while the first finger is down.
    Frame({Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f),
           Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)});
    // The finger went down in an earlier frame, so this is a move and no new press; only finger
    // 7's motion, to the middle of the window, counts.
    EXPECT_FALSE(input.PointerDown());
    EXPECT_EQ(input.PointerPosition(), Vec2(270, 480));
    Frame({Finger(SDL_FINGERUP, 8, 0.2f, 0.2f)});
    EXPECT_TRUE(input.PointerHeld()) << "another finger lifting lifts nothing";
    Frame({Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)});
    EXPECT_TRUE(input.PointerUp());
}

TEST_F(WindowEvents, KeysFocusLossAndQuit)
{
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT),
           Key(SDL_KEYDOWN, SDL_SCANCODE_Q)});
    EXPECT_TRUE(input.KeyPressed(platform::Key::Space));
    EXPECT_TRUE(input.KeyHeld(platform::Key::LShift));
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1), Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT)});
    EXPECT_FALSE(input.KeyPressed(platform::Key::Space)) << "key repeats are not presses";
    EXPECT_TRUE(input.KeyReleased(platform::Key::LShift));

    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // SDL packs all window changes into one event type, and this inner field says which one it is.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Frame({focus});
    EXPECT_TRUE(input.PointerUp()) << "a finger held while focus goes elsewhere is lifted";

    EXPECT_FALSE(window->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({quit});
    EXPECT_TRUE(window->QuitRequested());
}

TEST_F(WindowEvents, EscapeQuits)
{
    Frame({Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
    // Only pressing the key asks to quit, so a key already down when the window opened cannot
    // close it on release.
    EXPECT_FALSE(window->QuitRequested()) << "a release left over from elsewhere is not a request";
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(window->QuitRequested());
}

TEST_F(WindowEvents, HiddenOrUnfocusedIsInactiveAndComesBackWithTheFingerLifted)
{
    auto windowEvent = [](Uint8 what)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto appEvent = [](Uint32 type)
    {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    struct Case
    {
        const char* why;
        SDL_Event away;
        SDL_Event back;
    };
    const Case cases[] = {
        {"another window took the keyboard", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
        {"hidden", windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_SHOWN)},
        {"a phone sent the app to the background", appEvent(SDL_APP_DIDENTERBACKGROUND),
         appEvent(SDL_APP_DIDENTERFOREGROUND)},
    };
    EXPECT_TRUE(window->Active()) << "a window starts active";
    // One window goes through all four cases, so each has to leave it active and the pointer
    // lifted for the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Frame({Mouse(SDL_MOUSEBUTTONDOWN, 50, 50)});
        ASSERT_TRUE(input.PointerHeld());
        Frame({c.away});
        EXPECT_FALSE(window->Active());
        EXPECT_TRUE(input.PointerUp()) << "the finger is lifted as the game goes away";
        // The button was never released as far as SDL's events go, so motion while away could pass
        // for a drag going on. It must not bring the finger back.
        Frame({Mouse(SDL_MOUSEMOTION, 60, 60)});
        Frame({c.back});
        EXPECT_TRUE(window->Active());
        EXPECT_FALSE(input.PointerHeld()) << "and it comes back lifted";
    }
}

} // namespace
