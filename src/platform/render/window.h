#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{

class Input;

struct WindowOptions
{
    /// Size in window units (portrait by default); high-DPI screens give a larger drawable.
    int width = 540;
    int height = 960;
    /// No window at all: an offscreen surface over EGL with the same GL context (no display server needed).
    bool headless = false;
    /// Waits for the display's refresh on Present (windows only).
    bool vsync = true;
    std::string title = "Oxygen Run";
};

/// The game's window (or offscreen surface) with an OpenGL 3.3 core context made current on open, and the
/// source of pointer, touch and key events. One at a time per process. In a browser it is the page's canvas, laid
/// out in portrait at the device's pixel ratio, with a WebGL 2 (OpenGL ES 3.0) context.
class Window
{
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens a window, or an offscreen surface when `options.headless`. Null, with `error` saying why, when there
    /// is no display or no suitable GL (the app may then try again headless).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);

    /// Hands every pending event to `input` and keeps its screen size equal to the drawable's. Touch and the left
    /// mouse button act as one finger (the first touch wins until it lifts), positions in drawable pixels with the
    /// origin bottom-left; keys the game reads go to FeedKey. Going inactive lifts a held finger.
    void PollEvents(Input& input);
    /// True once the user asked to close the window (its close button, Escape, or the system quitting the app).
    bool QuitRequested() const { return _quit; }
    /// False while the window is minimised, hidden or without keyboard focus, or the app is in the background (as
    /// PollEvents last saw it); the game pauses then. A window starts active.
    bool Active() const { return _focused && _shown && !_background; }
    /// Sleeps until an event is queued or `timeoutMs` passes, leaving it queued for PollEvents (a paused game
    /// waits here instead of spinning).
    void WaitForEvents(int timeoutMs);
    /// The drawable size in pixels.
    Vec2 DrawableSize() const;
    /// True for an offscreen surface (opened with `headless`).
    bool Headless() const { return _headless; }
    /// Shows the frame drawn since the last Present.
    void Present();

private:
    Window() = default;

    void* _window = nullptr;
    void* _context = nullptr;
    bool _headless = false;
    bool _quit = false;
    bool _focused = true;
    bool _shown = true;
    bool _background = false;
    /// Which device holds the finger: none, the mouse, or a touch finger (its id in `_finger`).
    enum class Holder
    {
        None,
        Mouse,
        Touch
    } _holder = Holder::None;
    int64_t _finger = 0;
    /// The page's device pixel ratio the canvas was last sized for (web only).
    double _pixelRatio = 0;
};

} // namespace platform
