#pragma once

#include "platform/core/math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// The keyboard keys the game reads (testing shortcuts).
enum class Key
{
    Space,
    S,
    Z,
    C,
    R,
    LShift,
    Left,
    Right,
    Count
};

/// Reads a number as scripts write them (decimal or exponent form, the whole word); false for anything else.
bool ParseScriptNumber(std::string_view word, double& out);

/// The key for a script name ("space", "lshift", ...); false when unknown.
bool KeyFromName(std::string_view name, Key& out);

/// The script name of a key ("space", "lshift", ...).
std::string_view KeyName(Key k);

/// One input event of a script or a recording, at a time in seconds of running time (unscaled game time).
struct InputEvent
{
    enum class Kind
    {
        Down,
        Move,
        Up,
        Key,
        KeyDown,
        KeyUp,
        /// The drawable changed size (a window resized, a recording's first frame).
        Screen
    };
    double time = 0;
    Kind kind = Kind::Move;
    /// Finger events: screen fractions, origin bottom-left. Screen: the size in pixels. Doubles, so that a
    /// recorded pixel position comes back as exactly the same float.
    glm::dvec2 position{0};
    Key key = Key::Space;
    /// In a recording, the frame it is fed in (0: the first frame after SetScript); -1: when the game clock
    /// reaches `time`.
    long frame = -1;
    /// The script line it was read from (0 for an event a device fed), for messages.
    int line = 0;
};

/// A script line that is not an input event: one of the session's settings (a recording's build, seed, starting
/// store...), left to whoever runs the session. `words[0]` is its name.
struct ScriptSetting
{
    int line = 0;
    std::vector<std::string> words;
};

/// A parsed input script. A recording also has the real length of every frame it played (its `steps` lines);
/// its events then belong to the frame whose step they follow, and their times are checked as they are fed.
struct InputScript
{
    std::vector<InputEvent> events;
    /// Real seconds of each frame, in order; empty for a script played by time alone.
    std::vector<float> steps;
    std::vector<ScriptSetting> settings;
};

/// Parses an input script (one event per line, '#' comments) or a recording. On a bad line returns false and sets
/// `error` to "FILE:LINE: what is wrong". Lines that start with a word rather than a time are settings.
bool ParseInputScript(std::string_view text, std::string_view fileName, InputScript& out, std::string& error);
/// The events of a script that has no settings (a line starting with a word is refused as not a time).
bool ParseInputScript(std::string_view text, std::string_view fileName, std::vector<InputEvent>& out,
                      std::string& error);

/// Where a recording's event met a game clock other than the one it was recorded at.
struct ScriptMismatch
{
    int line = 0;
    double recorded = 0;
    double reached = 0;
};

/// Pointer, touch and keyboard state of the current frame. Backends (the window, a script, a test) feed raw
/// events at any time; the world calls BeginFrame at the start of each frame, which turns them into this
/// frame's state. One finger: the mouse acts as the finger, and the first touch drives the pointer.
class Input
{
public:
    /// The finger went down this frame.
    bool PointerDown() const { return _pressed; }
    /// The finger is down.
    bool PointerHeld() const { return _held; }
    /// The finger came up this frame.
    bool PointerUp() const { return _released; }
    /// Pointer position in pixels, origin bottom-left.
    Vec2 PointerPosition() const { return _position; }
    /// Pointer movement since last frame, pixels.
    Vec2 PointerDelta() const { return _delta; }
    /// 1 while the finger is down or lifted this frame, else 0 (one-finger game).
    int TouchCount() const { return (_held || _released) ? 1 : 0; }

    bool KeyPressed(Key k) const { return _keys[Index(k)].pressed; }
    bool KeyHeld(Key k) const { return _keys[Index(k)].held; }
    bool KeyReleased(Key k) const { return _keys[Index(k)].released; }

    /// Window size in pixels.
    Vec2 ScreenSize() const { return _screen; }
    void SetScreenSize(Vec2 size) { _screen = size; }

    /// Raw events from a backend, in pixels with origin bottom-left.
    void FeedPointerDown(Vec2 pixels);
    void FeedPointerMove(Vec2 pixels);
    void FeedPointerUp();
    void FeedKey(Key k, bool down);

    /// Replaces the script; its events are fed when the game clock reaches their time, or a recording's in the
    /// frame they were recorded in (frames counted from this call).
    void SetScript(std::vector<InputEvent> events);
    /// The first recorded event fed at a running time other than its own (the replay has left the recording), if
    /// any.
    const std::optional<ScriptMismatch>& Mismatch() const { return _mismatch; }
    /// Called by the world at the start of each frame with the unscaled time of that frame (script times).
    void BeginFrame(double gameTime);
    /// What this frame's state was made from, in the order it arrived, as script events at this frame's time
    /// (fingers in screen fractions; a Screen event first when the size changed since the last frame). Valid
    /// until the next BeginFrame: a recorder reads it after each frame.
    const std::vector<InputEvent>& FrameEvents() const { return _frameEvents; }

private:
    struct KeyState
    {
        bool held = false;
        bool pressed = false;
        bool released = false;
    };
    struct Raw
    {
        enum class Kind
        {
            Down,
            Move,
            Up,
            KeyDown,
            KeyUp
        } kind;
        Vec2 position;
        Key key;
    };
    static size_t Index(Key k) { return static_cast<size_t>(k); }

    Vec2 _screen{540, 960};
    Vec2 _position{0};
    Vec2 _lastPosition{0};
    Vec2 _delta{0};
    bool _held = false;
    bool _pressed = false;
    bool _released = false;
    std::array<KeyState, static_cast<size_t>(Key::Count)> _keys{};
    std::vector<Raw> _raw;
    std::vector<InputEvent> _script;
    size_t _scriptNext = 0;
    long _scriptFrame = 0;
    std::optional<ScriptMismatch> _mismatch;
    std::vector<InputEvent> _frameEvents;
    Vec2 _frameScreen{0};
};

} // namespace platform
