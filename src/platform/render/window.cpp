#include "platform/render/window.h"

#include "platform/core/input.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <string>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace platform
{

namespace
{
bool KeyOf(SDL_Scancode code, Key& out)
{
    switch (code)
    {
    case SDL_SCANCODE_SPACE:
        out = Key::Space;
        return true;
    case SDL_SCANCODE_S:
        out = Key::S;
        return true;
    case SDL_SCANCODE_Z:
        out = Key::Z;
        return true;
    case SDL_SCANCODE_C:
        out = Key::C;
        return true;
    case SDL_SCANCODE_R:
        out = Key::R;
        return true;
    case SDL_SCANCODE_LSHIFT:
        out = Key::LShift;
        return true;
    case SDL_SCANCODE_LEFT:
        out = Key::Left;
        return true;
    case SDL_SCANCODE_RIGHT:
        out = Key::Right;
        return true;
    default:
        return false;
    }
}

SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }

#if defined(__EMSCRIPTEN__)
EM_JS(int, PageWidth, (), { return window.innerWidth; });
EM_JS(int, PageHeight, (), { return window.innerHeight; });

/// The canvas's size in CSS pixels: the whole page when it stands upright, else the tallest portrait (9:16)
/// column that fits, so that the game keeps its phone layout on a wide desktop window.
void PortraitLayout(int& width, int& height)
{
    width = std::max(PageWidth(), 1);
    height = std::max(PageHeight(), 1);
    if (width > height)
    {
        width = std::max(height * 9 / 16, 1);
    }
}
#endif
} // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        error = "a window is already open";
        return nullptr;
    }
#if !defined(__EMSCRIPTEN__)
    // Headless must mean offscreen whatever the environment says; otherwise SDL_VIDEODRIVER may pick a driver.
    if (options.headless)
    {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    else
    {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
#endif
    // Touches arrive as touch events only; the mouse is read separately, so neither is seen twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = fmt::format("no display: {}", SDL_GetError());
        return nullptr;
    }
#if !defined(__EMSCRIPTEN__)
    if (!options.headless)
    {
        // With no display server SDL quietly falls back to its offscreen driver: a window nobody can see is no
        // window, unless SDL_VIDEODRIVER asked for exactly that.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && (!wanted || driver != wanted))
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            error = "SDL found no display, only its " + driver + " video driver";
            return nullptr;
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#else
    // The page is the display, headless or not: WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

#if !defined(__EMSCRIPTEN__)
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless)
    {
        flags |= SDL_WINDOW_HIDDEN;
    }
    const int width = std::max(options.width, 1), height = std::max(options.height, 1);
#else
    // Not resizable: SDL would then stretch the canvas over the whole page; PollEvents keeps the portrait layout.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    int width = 0, height = 0;
    PortraitLayout(width, height);
#endif
    SDL_Window* w =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w)
    {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx)
    {
        error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
#if !defined(__EMSCRIPTEN__)
    // Headless frames are for screenshots and tests: never wait for a display that is not there.
    SDL_GL_SetSwapInterval(options.vsync && !options.headless ? 1 : 0);
#endif

    std::unique_ptr<Window> window(new Window());
    window->_window = w;
    window->_context = ctx;
    window->_headless = options.headless;
    return window;
}

Window::~Window()
{
    if (_context)
    {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window)
    {
        SDL_DestroyWindow(Sdl(_window));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::DrawableSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Sdl(_window), &w, &h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void Window::Present() { SDL_GL_SwapWindow(Sdl(_window)); }

void Window::PollEvents(Input& input)
{
#if defined(__EMSCRIPTEN__)
    // The page may have turned, resized or moved to a screen of another pixel ratio.
    int width = 0, height = 0, nowWidth = 0, nowHeight = 0;
    PortraitLayout(width, height);
    SDL_GetWindowSize(Sdl(_window), &nowWidth, &nowHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    if (width != nowWidth || height != nowHeight || ratio != _pixelRatio)
    {
        _pixelRatio = ratio;
        SDL_SetWindowSize(Sdl(_window), width, height);
    }
#endif
    const Vec2 drawable = DrawableSize();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Sdl(_window), &ww, &wh);
    // Mouse positions come in window units, top-left origin; the game wants drawable pixels from the bottom-left.
    const Vec2 scale = drawable / Vec2(static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1)));
    auto mouse = [&](int x, int y)
    { return Vec2(static_cast<float>(x) * scale.x, drawable.y - static_cast<float>(y) * scale.y); };
    auto touch = [&](float x, float y) { return Vec2(x * drawable.x, (1 - y) * drawable.y); };

    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            _background = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            _background = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _focused = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                _shown = false;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                _shown = true;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                _quit = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _holder == Holder::None)
            {
                _holder = Holder::Mouse;
                input.FeedPointerDown(mouse(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && _holder == Holder::Mouse)
            {
                input.FeedPointerMove(mouse(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _holder == Holder::Mouse)
            {
                input.FeedPointerMove(mouse(e.button.x, e.button.y));
                input.FeedPointerUp();
                _holder = Holder::None;
            }
            break;
        case SDL_FINGERDOWN:
            if (_holder == Holder::None)
            {
                _holder = Holder::Touch;
                _finger = e.tfinger.fingerId;
                input.FeedPointerDown(touch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (_holder == Holder::Touch && e.tfinger.fingerId == _finger)
            {
                input.FeedPointerMove(touch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (_holder == Holder::Touch && e.tfinger.fingerId == _finger)
            {
                input.FeedPointerMove(touch(e.tfinger.x, e.tfinger.y));
                input.FeedPointerUp();
                _holder = Holder::None;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            // Escape is the desktop's way out, as the back gesture is a phone's.
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            {
                _quit = true;
            }
            Key k;
            if (e.key.repeat == 0 && KeyOf(e.key.keysym.scancode, k))
            {
                input.FeedKey(k, e.type == SDL_KEYDOWN);
            }
            break;
        }
        default:
            break;
        }
        // A finger held while the game goes to the background would never see its release: it comes back lifted.
        if (!Active() && _holder != Holder::None)
        {
            input.FeedPointerUp();
            _holder = Holder::None;
        }
    }
    input.SetScreenSize(DrawableSize());
}

void Window::WaitForEvents(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

} // namespace platform
