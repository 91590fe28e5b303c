#include "platform/core/input.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace platform
{

bool KeyFromName(std::string_view name, Key& out)
{
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"space", Key::Space}, {"s", Key::S},           {"z", Key::Z},       {"c", Key::C},
        {"r", Key::R},         {"lshift", Key::LShift}, {"left", Key::Left}, {"right", Key::Right},
    };
    for (const auto& [n, k] : kNames)
    {
        if (n == name)
        {
            out = k;
            return true;
        }
    }
    return false;
}

namespace
{
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        {
            ++i;
        }
        if (i > start)
        {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

bool ParseNumber(std::string_view s, double& out)
{
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
} // namespace

bool ParseInputScript(std::string_view text, std::string_view fileName, std::vector<InputEvent>& out,
                      std::string& error)
{
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size())
    {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
        {
            line = line.substr(0, hash);
        }
        const auto w = Words(line);
        if (w.empty())
        {
            if (end == text.size())
            {
                break;
            }
            continue;
        }
        auto fail = [&](std::string_view what)
        {
            error = fmt::format("{}:{}: {}", fileName, lineNo, what);
            return false;
        };
        InputEvent e;
        if (!ParseNumber(w[0], e.time) || e.time < 0)
        {
            return fail(fmt::format("'{}' is not a game time in seconds", w[0]));
        }
        if (w.size() < 2)
        {
            return fail("an event is missing after the time");
        }
        const std::string_view kind = w[1];
        if (kind == "down" || kind == "move")
        {
            double x = 0, y = 0;
            if (w.size() != 4 || !ParseNumber(w[2], x) || !ParseNumber(w[3], y))
            {
                return fail(fmt::format("'{}' takes two screen fractions X Y", kind));
            }
            e.kind = kind == "down" ? InputEvent::Kind::Down : InputEvent::Kind::Move;
            e.position = Vec2(static_cast<float>(x), static_cast<float>(y));
        }
        else if (kind == "up")
        {
            if (w.size() != 2)
            {
                return fail("'up' takes no arguments");
            }
            e.kind = InputEvent::Kind::Up;
        }
        else if (kind == "key" || kind == "keydown" || kind == "keyup")
        {
            if (w.size() != 3 || !KeyFromName(w[2], e.key))
            {
                return fail(fmt::format("'{}' takes one key name (space, s, z, c, r, lshift, left, right)", kind));
            }
            e.kind = kind == "key" ? InputEvent::Kind::Key
                                   : (kind == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp);
        }
        else
        {
            return fail(fmt::format("unknown event '{}'", kind));
        }
        out.push_back(e);
        if (end == text.size())
        {
            break;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return true;
}

void Input::FeedPointerDown(Vec2 pixels) { _raw.push_back({Raw::Kind::Down, pixels, Key::Space}); }

void Input::FeedPointerMove(Vec2 pixels) { _raw.push_back({Raw::Kind::Move, pixels, Key::Space}); }

void Input::FeedPointerUp() { _raw.push_back({Raw::Kind::Up, Vec2(0), Key::Space}); }

void Input::FeedKey(Key k, bool down) { _raw.push_back({down ? Raw::Kind::KeyDown : Raw::Kind::KeyUp, Vec2(0), k}); }

void Input::SetScript(std::vector<InputEvent> events)
{
    _script = std::move(events);
    _scriptNext = 0;
}

void Input::BeginFrame(double gameTime)
{
    while (_scriptNext < _script.size() && _script[_scriptNext].time <= gameTime + 1e-9)
    {
        const InputEvent& e = _script[_scriptNext++];
        const Vec2 px = e.position * _screen;
        switch (e.kind)
        {
        case InputEvent::Kind::Down:
            FeedPointerDown(px);
            break;
        case InputEvent::Kind::Move:
            FeedPointerMove(px);
            break;
        case InputEvent::Kind::Up:
            FeedPointerUp();
            break;
        case InputEvent::Kind::Key:
            FeedKey(e.key, true);
            FeedKey(e.key, false);
            break;
        case InputEvent::Kind::KeyDown:
            FeedKey(e.key, true);
            break;
        case InputEvent::Kind::KeyUp:
            FeedKey(e.key, false);
            break;
        }
    }

    _pressed = false;
    _released = false;
    for (auto& k : _keys)
    {
        k.pressed = false;
        k.released = false;
    }
    for (const Raw& r : _raw)
    {
        switch (r.kind)
        {
        case Raw::Kind::Down:
            _position = r.position;
            if (!_held)
            {
                // A fresh touch must not report the jump from the last lift as movement.
                _lastPosition = r.position;
                _pressed = true;
            }
            _held = true;
            break;
        case Raw::Kind::Move:
            _position = r.position;
            break;
        case Raw::Kind::Up:
            if (_held)
            {
                _released = true;
            }
            _held = false;
            break;
        case Raw::Kind::KeyDown:
            if (!_keys[Index(r.key)].held)
            {
                _keys[Index(r.key)].pressed = true;
            }
            _keys[Index(r.key)].held = true;
            break;
        case Raw::Kind::KeyUp:
            if (_keys[Index(r.key)].held)
            {
                _keys[Index(r.key)].released = true;
            }
            _keys[Index(r.key)].held = false;
            break;
        }
    }
    _raw.clear();
    _delta = _position - _lastPosition;
    _lastPosition = _position;
}

} // namespace platform
