/*
 * Turns input scripts into events and events into one frame's pointer and key state. The parser
 * splits text into lines and words, then sorts the lines into timed events, frame steps and
 * settings; when there are steps, a last pass ties events to frames. Input keeps two queues: the
 * script, and raw events that the Feed methods append to. BeginFrame moves due script events into
 * the raw queue, behind whatever devices fed earlier, then replays that queue into the held,
 * pressed and released flags and the frame's event list. Queries therefore change only when
 * BeginFrame runs, apart from the screen size.
 */
#include "platform/core/input.h"

#include "platform/core/numbers.h"
#include "platform/core/text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace platform
{

namespace
{
// Searched in both directions, by name and by key. A new key needs a row here, and its name also
// belongs in the message in ReadArgs, which spells the names out by hand.
constexpr std::pair<std::string_view, Key> kKeyNames[] = {
    {"space", Key::Space}, {"s", Key::S},           {"z", Key::Z},       {"c", Key::C},
    {"r", Key::R},         {"lshift", Key::LShift}, {"left", Key::Left}, {"right", Key::Right},
};
// A recording prints its times to the microsecond: a fed time further than this from the clock is another clock.
constexpr double kRecordedTimeTolerance = 2e-6;
} // namespace

// Matches the exact, case-sensitive name and leaves `out` untouched when there is none.
bool KeyFromName(std::string_view name, Key& out)
{
    for (const auto& [n, k] : kKeyNames)
    {
        if (n == name)
        {
            out = k;
            return true;
        }
    }
    return false;
}

// A key without a row, such as Key::Count, gives "?", which KeyFromName does not read back.
std::string_view KeyName(Key k)
{
    for (const auto& [n, key] : kKeyNames)
    {
        if (key == k)
        {
            return n;
        }
    }
    return "?";
}

namespace
{
// Splits on spaces, tabs and '\r', so a file with CRLF line ends parses the same. The words are
// views into the caller's text and must not outlive it.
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

// Finite numbers only: "nan" and "inf" would be fed as positions and times no frame ever reaches.
bool ParseFinite(std::string_view s, double& out)
{
    // Parsed into a local first, so `out` keeps its old value on failure.
    double v = 0;
    if (!ParseNumber(s, v) || !std::isfinite(v))
    {
        return false;
    }
    out = v;
    return true;
}

// How an event's words after the time are read. A new kind of event is one row in kEvents, and a new shape of
// arguments one more case in ReadArgs.
enum class Args
{
    None,
    Point,
    Size,
    KeyName
};

// One row of the event table: the word in the script, the kind it becomes and the shape of its
// arguments.
struct EventSyntax
{
    std::string_view word;
    InputEvent::Kind kind;
    Args args;
};

constexpr EventSyntax kEvents[] = {
    {"down", InputEvent::Kind::Down, Args::Point},     {"move", InputEvent::Kind::Move, Args::Point},
    {"screen", InputEvent::Kind::Screen, Args::Size},  {"up", InputEvent::Kind::Up, Args::None},
    {"key", InputEvent::Kind::Key, Args::KeyName},     {"keydown", InputEvent::Kind::KeyDown, Args::KeyName},
    {"keyup", InputEvent::Kind::KeyUp, Args::KeyName},
};

// A screen fraction: small enough to scale to pixels as a float (a finger may be a little off the screen).
bool ParseFraction(std::string_view s, double& out) { return ParseFinite(s, out) && std::fabs(out) <= 1e6; }

// Reads the words after the time into `e`; empty on success, else what is wrong.
std::string ReadArgs(const EventSyntax& syntax, const std::vector<std::string_view>& w, InputEvent& e)
{
    // `w` still holds the time and the event word, so the sizes checked are two more than the
    // number of arguments: "1.5 down 0.5 0.25" has 4 words. On failure `e` may be half filled; the
    // caller drops it.
    switch (syntax.args)
    {
    case Args::None:
        return w.size() == 2 ? "" : fmt::format("'{}' takes no arguments", syntax.word);
    case Args::Point:
        if (w.size() != 4 || !ParseFraction(w[2], e.position.x) || !ParseFraction(w[3], e.position.y))
        {
            return fmt::format("'{}' takes two screen fractions X Y", syntax.word);
        }
        return "";
    case Args::Size:
        if (w.size() != 4 || !ParseFinite(w[2], e.position.x) || !ParseFinite(w[3], e.position.y) ||
            !(e.position.x >= 1) || !(e.position.y >= 1) || e.position.x > 65536 || e.position.y > 65536)
        {
            return fmt::format("'{}' takes the drawable's width and height in pixels", syntax.word);
        }
        return "";
    case Args::KeyName:
        if (w.size() != 3 || !KeyFromName(w[2], e.key))
        {
            return fmt::format("'{}' takes one key name (space, s, z, c, r, lshift, left, right)", syntax.word);
        }
        return "";
    }
    // Reached only by an Args value without a case above; the text is not empty, so the caller
    // still takes it as a failure.
    return "unreadable arguments";
}

} // namespace

bool ParseScriptNumber(std::string_view word, double& out) { return ParseFinite(word, out); }

namespace
{
// Only the first character counts, and it must be a lower-case ASCII letter. "nan" and "inf" pass
// too, so a line starting with one becomes a setting instead of a bad time.
bool IsSettingName(std::string_view word) { return !word.empty() && word[0] >= 'a' && word[0] <= 'z'; }

// One `steps` value: "0.0167" is one frame of that length, "0.0167*30" thirty of them.
bool ParseSteps(std::string_view word, std::vector<float>& out)
{
    // Without a star, substr(0, npos) is the whole word and the count stays 1. A step of 0 is
    // allowed, for frames in which time stands still. The count must be whole and within 1 to 1e7
    // before it is cast and used as a number of elements to insert.
    const size_t star = word.find('*');
    double step = 0;
    double count = 1;
    if (!ParseFinite(word.substr(0, star), step) || !(step >= 0 && step < 1e6) ||
        (star != std::string_view::npos &&
         (!ParseFinite(word.substr(star + 1), count) || count < 1 || count > 1e7 || count != std::floor(count))))
    {
        return false;
    }
    out.insert(out.end(), static_cast<size_t>(count), static_cast<float>(step));
    return true;
}
} // namespace

// Expects `script` to be empty on entry: results are appended, and the last pass pairs events with
// stepsBefore by index from 0. On failure `script` keeps what was read before the bad line.
bool ParseInputScript(std::string_view text, std::string_view fileName, InputScript& script, std::string& error)
{
    std::vector<InputEvent>& out = script.events;
    // For each event, how many frame steps came before it: a recording's events belong to the frame of the last.
    std::vector<size_t> stepsBefore;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size())
    {
        // The last line has no '\n', so find returns npos and min turns it into the text's size;
        // `pos` then passes the size and the loop ends. An empty text is read as one blank line
        // and succeeds.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The comment is cut before the words are split, so a '#' ends the line even inside a
        // setting's value.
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
        e.line = lineNo;
        // A number is tried first, and this call is what fills e.time. Lines that fail both tests,
        // such as one starting with an upper-case letter, fall through to the time error below.
        if (!ParseFinite(w[0], e.time) && IsSettingName(w[0]))
        {
            if (w[0] == "steps")
            {
                if (w.size() < 2)
                {
                    return fail("'steps' takes the real seconds of one or more frames (S, or S*COUNT)");
                }
                for (size_t i = 1; i < w.size(); ++i)
                {
                    if (!ParseSteps(w[i], script.steps))
                    {
                        return fail(
                            fmt::format("'{}' is not a frame's real seconds (S, or S*COUNT)", Shortened(w[i], 40)));
                    }
                }
            }
            else
            {
                // The words are copied into strings because those in `w` only point into `text`,
                // which the settings may outlive.
                ScriptSetting setting{lineNo, {}};
                for (const std::string_view word : w)
                {
                    setting.words.emplace_back(word);
                }
                script.settings.push_back(std::move(setting));
            }
            if (end == text.size())
            {
                break;
            }
            continue;
        }
        if (!ParseFinite(w[0], e.time) || e.time < 0)
        {
            return fail(fmt::format("'{}' is not a game time in seconds (a number, 0 or more)", Shortened(w[0], 40)));
        }
        // Events are fed as the clock passes their time: one written out of order would be fed late, with the
        // wrong finger state in between (and a recording is written in the order it happened).
        if (!out.empty() && e.time < out.back().time)
        {
            return fail(fmt::format("time {} comes before the time {} of an earlier line", Shortened(w[0], 40),
                                    out.back().time));
        }
        if (w.size() < 2)
        {
            return fail("an event is missing after the time");
        }
        const EventSyntax* syntax = nullptr;
        for (const EventSyntax& candidate : kEvents)
        {
            if (candidate.word == w[1])
            {
                syntax = &candidate;
            }
        }
        if (!syntax)
        {
            return fail(fmt::format("unknown event '{}'", Shortened(w[1], 40)));
        }
        e.kind = syntax->kind;
        if (const std::string wrong = ReadArgs(*syntax, w, e); !wrong.empty())
        {
            return fail(wrong);
        }
        out.push_back(e);
        // Counted now because later steps lines will make the vector grow; the loop at the end
        // turns the count into a frame.
        stepsBefore.push_back(script.steps.size());
        if (end == text.size())
        {
            break;
        }
    }
    // A plain script: its events keep frame -1, and BeginFrame feeds them by time.
    if (script.steps.empty())
    {
        return true;
    }
    // With time at a standstill only a recording's frames tell its events apart.
    for (size_t i = 0; i < out.size(); ++i)
    {
        // One steps line anywhere makes the script a recording, so an event above the first of
        // them has no frame to belong to.
        if (stepsBefore[i] == 0)
        {
            error = fmt::format("{}:{}: in a recording every event follows the steps line of its frame", fileName,
                                out[i].line);
            return false;
        }
        // The count includes the event's own frame, and frames start at 0. After "steps 0.0167*30"
        // the count is 30, so the event goes to frame 29, the last of the thirty.
        out[i].frame = static_cast<long>(stepsBefore[i]) - 1;
    }
    return true;
}

// Parses into a local script, so `out` is touched only on success, and then appended to. The step
// lengths are dropped, but events from a recording keep their frame numbers.
bool ParseInputScript(std::string_view text, std::string_view fileName, std::vector<InputEvent>& out,
                      std::string& error)
{
    InputScript script;
    if (!ParseInputScript(text, fileName, script, error))
    {
        return false;
    }
    if (!script.settings.empty())
    {
        const ScriptSetting& s = script.settings.front();
        error = fmt::format("{}:{}: '{}' is not a game time in seconds", fileName, s.line, s.words.front());
        return false;
    }
    out.insert(out.end(), script.events.begin(), script.events.end());
    return true;
}

// The Feed methods only queue. Pointer events carry Key::Space as a filler that the pointer cases
// never use.
void Input::FeedPointerDown(Vec2 pixels) { _raw.push_back({Raw::Kind::Down, pixels, Key::Space}); }

void Input::FeedPointerMove(Vec2 pixels) { _raw.push_back({Raw::Kind::Move, pixels, Key::Space}); }

void Input::FeedPointerUp() { _raw.push_back({Raw::Kind::Up, Vec2(0), Key::Space}); }

void Input::FeedKey(Key k, bool down) { _raw.push_back({down ? Raw::Kind::KeyDown : Raw::Kind::KeyUp, Vec2(0), k}); }

// Rewinds the script and its frame count, so the next BeginFrame is frame 0. Raw events already
// queued and a finger or key still held carry over.
void Input::SetScript(std::vector<InputEvent> events)
{
    _script = std::move(events);
    _scriptNext = 0;
    _scriptFrame = 0;
    _mismatch.reset();
}

// The order matters: due script events are queued first, last frame's edges are cleared next, and
// only then is the raw queue replayed.
void Input::BeginFrame(double gameTime)
{
    while (_scriptNext < _script.size())
    {
        const InputEvent& e = _script[_scriptNext];
        // Recorded events wait for their frame, others for their time, with a little slack for
        // rounding in the clock. The loop stops at the first event not yet due, so the script must
        // be in order.
        if (e.frame >= 0 ? e.frame > _scriptFrame : e.time > gameTime + 1e-9)
        {
            break;
        }
        ++_scriptNext;
        // Only the first mismatch is kept, and the event is fed all the same. A recorded 2.500000
        // met at 2.500001 is within tolerance; met at 2.500010 it is not.
        if (e.frame >= 0 && !_mismatch && std::abs(e.time - gameTime) > kRecordedTimeTolerance)
        {
            _mismatch = ScriptMismatch{e.line, e.time, gameTime};
        }
        // Uses the size as it stands at this point of the script: 0.25 across a width of 540 is
        // pixel 135.
        const Vec2 px(static_cast<float>(e.position.x * static_cast<double>(_screen.x)),
                      static_cast<float>(e.position.y * static_cast<double>(_screen.y)));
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
        // A tap within one frame: pressed and released both become true and the key ends up not
        // held, if it was up before.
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
        case InputEvent::Kind::Screen:
            // Pointer events after it in the script are placed on the new size.
            _screen = Vec2(e.position);
            break;
        }
    }
    ++_scriptFrame;

    _frameEvents.clear();
    // _frameScreen starts at zero, so the first frame normally reports its size too, giving a
    // recorder a starting size.
    if (_screen != _frameScreen)
    {
        _frameScreen = _screen;
        _frameEvents.push_back({gameTime, InputEvent::Kind::Screen, glm::dvec2(_screen), Key::Space, -1, 0});
    }

    // Edges last one frame, while the held flags persist until an up event.
    _pressed = false;
    _released = false;
    for (auto& k : _keys)
    {
        k.pressed = false;
        k.released = false;
    }
    // Divides by the size left after the script events above; a zero size gives 0 instead of a
    // division by zero.
    const auto fraction = [this](Vec2 px)
    {
        return glm::dvec2(_screen.x > 0 ? static_cast<double>(px.x) / static_cast<double>(_screen.x) : 0.0,
                          _screen.y > 0 ? static_cast<double>(px.y) / static_cast<double>(_screen.y) : 0.0);
    };
    for (const Raw& r : _raw)
    {
        // Starts as a Move at the origin; only Down and Move events fill in a position. The -1 and
        // 0 mark it as tied to no recorded frame and no script line.
        InputEvent seen{gameTime, InputEvent::Kind::Move, glm::dvec2(0), r.key, -1, 0};
        switch (r.kind)
        {
        case Raw::Kind::Down:
            seen.kind = InputEvent::Kind::Down;
            seen.position = fraction(r.position);
            break;
        case Raw::Kind::Move:
            seen.position = fraction(r.position);
            break;
        case Raw::Kind::Up:
            seen.kind = InputEvent::Kind::Up;
            break;
        case Raw::Kind::KeyDown:
            seen.kind = InputEvent::Kind::KeyDown;
            break;
        case Raw::Kind::KeyUp:
            seen.kind = InputEvent::Kind::KeyUp;
            break;
        }
        _frameEvents.push_back(seen);
        switch (r.kind)
        {
        case Raw::Kind::Down:
            _position = r.position;
            // A second Down while the finger is held moves the pointer but is no new press, so the
            // jump counts as movement.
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
            // An Up without a held finger reports no release. The position stays where the finger
            // last was.
            if (_held)
            {
                _released = true;
            }
            _held = false;
            break;
        case Raw::Kind::KeyDown:
            // Repeated downs of a held key, as from keyboard auto-repeat, do not count as new
            // presses.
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
    // Covers the whole frame's movement, however many moves arrived. If the finger was last at x =
    // 100 and now touches at 300 and moves to 310, the Down case reset _lastPosition to 300, so
    // the delta is 10 and not 210.
    _delta = _position - _lastPosition;
    _lastPosition = _position;
}

} // namespace platform
