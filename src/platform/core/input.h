#pragma once

#include "platform/core/math.h"

#include <array>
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

/// The key for a script name ("space", "lshift", ...); false when unknown.
bool KeyFromName(std::string_view name, Key& out);

/// One scripted input event at a game time.
struct InputEvent
{
    enum class Kind
    {
        Down,
        Move,
        Up,
        Key,
        KeyDown,
        KeyUp
    };
    double time = 0;
    Kind kind = Kind::Move;
    /// Screen fractions, origin bottom-left (finger events).
    Vec2 position{0};
    Key key = Key::Space;
};

/// Parses an input script (one event per line, '#' comments). On a bad line returns false and sets `error`
/// to "FILE:LINE: what is wrong".
bool ParseInputScript(std::string_view text, std::string_view fileName, std::vector<InputEvent>& out,
                      std::string& error);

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

    /// Replaces the script; its events are fed when the game clock reaches their time.
    void SetScript(std::vector<InputEvent> events);
    /// Called by the world at the start of each frame with the unscaled time of that frame (script times).
    void BeginFrame(double gameTime);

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
};

} // namespace platform
