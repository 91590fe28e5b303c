/*
 * Writes a played session to a text file and reads it back, so that a run can be repeated frame by
 * frame. Recording runs Open, OnFrame for each frame, then Close; they share one FILE pointer, and
 * while it is null the later calls do nothing. Equal frame steps gather into runs, which are
 * written out before a frame's events. LoadSession lets the platform parser split the file, then
 * checks and stores the setting lines itself. Both directions must agree on each line's layout and
 * on how words are escaped.
 */
#include "app/session.h"

#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fmt/format.h>

namespace app
{

namespace
{

// Settings words and store texts may hold anything; the script's words are split at blanks and cut at '#'. So a
// byte that would break a word is written \xHH, and the empty text is "" (a text that is two quotes escapes them).
std::string EncodeWord(std::string_view text)
{
    if (text.empty())
    {
        return "\"\"";
    }
    // Left as it is, a text of two quotes would read back as empty, so it is written \x22\x22. A
    // quote inside other text needs no escape.
    const bool twoQuotes = text == "\"\"";
    std::string out;
    for (const char ch : text)
    {
        // Where char is signed, bytes from 0x80 up would be negative and pass the c <= 0x20 test;
        // the cast keeps UTF-8 text unescaped.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || ch == '#' || ch == '\\' || (twoQuotes && ch == '"'))
        {
            // Always two digits, because DecodeWord reads exactly two: the text "a b#1" becomes
            // a\x20b\x231, and the last 1 stays an ordinary character.
            out += fmt::format("\\x{:02x}", c);
        }
        else
        {
            out += ch;
        }
    }
    return out;
}

// Undoes EncodeWord. On false, `out` may hold the part decoded so far.
bool DecodeWord(std::string_view word, std::string& out)
{
    out.clear();
    if (word == "\"\"")
    {
        return true;
    }
    for (size_t i = 0; i < word.size(); ++i)
    {
        if (word[i] != '\\')
        {
            out += word[i];
            continue;
        }
        unsigned value = 0;
        // The length test comes first, so from_chars never reads beyond the word: for \x20 alone,
        // i + 3 is 3 and the size is 4, which just fits. Comparing the end pointer refuses \x2g,
        // where only one digit is read.
        if (i + 3 >= word.size() || word[i + 1] != 'x' ||
            std::from_chars(word.data() + i + 2, word.data() + i + 4, value, 16).ptr != word.data() + i + 4)
        {
            return false;
        }
        out += static_cast<char>(value);
        // Skips three characters of the escape; the loop's own ++i passes the fourth.
        i += 3;
    }
    return true;
}

// The shortest text that reads back (as scripts read numbers) as exactly `v`.
std::string_view FloatText(float v, std::array<char, 40>& buf)
{
    auto* end = fmt::format_to_n(buf.data(), buf.size(), "{}", v).out;
    double back = 0;
    if (platform::ParseScriptNumber(std::string_view(buf.data(), static_cast<size_t>(end - buf.data())), back) &&
        static_cast<float>(back) == v)
    {
        // The view points into `buf`, so it is good only until the buffer is written again.
        return {buf.data(), static_cast<size_t>(end - buf.data())};
    }
    // Read as a double and then narrowed, a float's shortest text can land one float away; the double's own
    // shortest text cannot.
    end = fmt::format_to_n(buf.data(), buf.size(), "{}", static_cast<double>(v)).out;
    return {buf.data(), static_cast<size_t>(end - buf.data())};
}

// The shortest screen fraction that the input service turns back into the pixel `px` on a side of `size` pixels.
std::string_view FractionText(double fraction, float size, float px, std::array<char, 40>& buf)
{
    // Tries more digits until the pixel comes back exactly. For a third of a 1080 side, px is 360:
    // 0.3333333 gives 359.999964, which is another float, while 0.33333333 gives 359.9999964,
    // which rounds to 360, so eight digits are written.
    for (int digits = 4; digits <= 17; ++digits)
    {
        auto* end = fmt::format_to_n(buf.data(), buf.size(), "{:.{}g}", fraction, digits).out;
        const std::string_view text(buf.data(), static_cast<size_t>(end - buf.data()));
        double back = 0;
        if (platform::ParseScriptNumber(text, back) && static_cast<float>(back * static_cast<double>(size)) == px)
        {
            return text;
        }
    }
    auto* end = fmt::format_to_n(buf.data(), buf.size(), "{}", fraction).out;
    return {buf.data(), static_cast<size_t>(end - buf.data())};
}

template <class Int> bool ParseInt(std::string_view word, Int& out, int base = 10)
{
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
    // from_chars stops at the first character it cannot use and would take 12x as 12; the pointer
    // test refuses that. A number too large for Int is refused through `ec`.
    return ec == std::errc() && ptr == word.data() + word.size();
}

} // namespace

std::optional<platform::Vec2> Session::StartScreen() const
{
    for (const platform::InputEvent& e : script.events)
    {
        if (e.kind == platform::InputEvent::Kind::Screen)
        {
            return platform::Vec2(e.position);
        }
    }
    return std::nullopt;
}

bool LoadSession(const std::string& path, Session& out, std::string& error)
{
    // Clears whatever an earlier load left. After a failure `out` holds what was read before the
    // bad line, so use it only when the result is true.
    out = Session{};
    out.path = path;
    std::string text;
    std::string why;
    if (!platform::ReadTextFile(path, text, &why))
    {
        error = fmt::format("{}: cannot read the input file: {}", path, why);
        return false;
    }
    if (!platform::ParseInputScript(text, path, out.script, error))
    {
        return false;
    }
    std::vector<std::string> seen;
    for (const platform::ScriptSetting& s : out.script.settings)
    {
        const std::string& name = s.words.front();
        const size_t args = s.words.size() - 1;
        // Returns false so that each check below can set the error and leave in one statement.
        auto fail = [&](std::string_view what)
        {
            error = fmt::format("{}:{}: {}", path, s.line, what);
            return false;
        };
        // Store lines repeat, one for each key, and the later of two lines with the same key wins.
        // A second line of another kind is an error, as it would silently replace the first.
        if (name != "store")
        {
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
            {
                return fail(fmt::format("a second '{}' line", name));
            }
            seen.push_back(name);
        }
        if (name == "build")
        {
            if (args != 1)
            {
                return fail("'build' takes the id of the build that recorded the session");
            }
            out.build = s.words[1];
            out.buildLine = s.line;
        }
        else if (name == "seed")
        {
            uint64_t seed = 0;
            if (args != 1 || !ParseInt(s.words[1], seed))
            {
                return fail("'seed' takes the random seed, a whole number from 0 to 2^64-1");
            }
            out.seed = seed;
        }
        else if (name == "scene")
        {
            int scene = 0;
            // A signed ParseInt accepts a minus sign, hence the separate test for negative values.
            if (args != 1 || !ParseInt(s.words[1], scene) || scene < 0)
            {
                return fail("'scene' takes the build index the session started at");
            }
            out.scene = scene;
        }
        else if (name == "scene-file")
        {
            if (args != 1 || !DecodeWord(s.words[1], out.sceneFile))
            {
                return fail("'scene-file' takes the path of the scene file the session started in");
            }
        }
        else if (name == "store")
        {
            platform::StoreValue v;
            std::string key;
            // With any other number of arguments `kind` stays empty and `ok` is false, so words[2]
            // and words[3] are never read from a line too short to have them.
            const std::string_view kind = args == 3 ? std::string_view(s.words[2]) : std::string_view();
            double number = 0;
            bool ok = args == 3 && DecodeWord(s.words[1], key) && !key.empty();
            if (ok && kind == "int")
            {
                v.kind = platform::StoreKind::Int;
                ok = ParseInt(s.words[3], v.i);
            }
            else if (ok && kind == "float")
            {
                v.kind = platform::StoreKind::Float;
                ok = platform::ParseScriptNumber(s.words[3], number);
                // The same narrowing from double that FloatText tests its text against, so a
                // recorded float comes back as the same value.
                v.f = static_cast<float>(number);
            }
            else if (ok && kind == "string")
            {
                v.kind = platform::StoreKind::String;
                ok = DecodeWord(s.words[3], v.s);
            }
            else
            {
                ok = false;
            }
            if (!ok)
            {
                return fail("'store' takes a key, its kind (int, float or string) and its value");
            }
            out.store[key] = std::move(v);
        }
        else if (name == "end")
        {
            SessionEnd end;
            end.line = s.line;
            // The digest is read in base 16, as Close prints it. The frame count is decimal and
            // may be 0.
            if (args != 3 || !ParseInt(s.words[1], end.frames) || end.frames < 0 ||
                !ParseInt(s.words[2], end.traceDigest, 16) || !DecodeWord(s.words[3], end.summary))
            {
                return fail("'end' takes the frame count, the trace digest and the summary line");
            }
            out.end = std::move(end);
        }
        else
        {
            return fail(fmt::format("'{}' is neither a game time nor a session line (build, seed, scene, "
                                    "scene-file, store, steps, end)",
                                    name));
        }
    }
    if (out.scene && !out.sceneFile.empty())
    {
        error = fmt::format("{}: a session starts at a scene or in a scene file, not both", path);
        return false;
    }
    // A recording that was never closed has no end line; it skips these checks and loads with
    // `end` empty.
    if (out.end)
    {
        const SessionEnd& end = *out.end;
        for (const platform::InputEvent& e : out.script.events)
        {
            if (e.line > end.line)
            {
                error = fmt::format("{}:{}: an event after the end line (line {})", path, e.line, end.line);
                return false;
            }
        }
        // The steps are compared frame by frame, not by the words on the line: a run written S*3
        // has to count as three for the totals to agree.
        if (static_cast<size_t>(end.frames) != out.script.steps.size())
        {
            error = fmt::format("{}:{}: the end line counts {} frames but the steps hold {}: the file is damaged", path,
                                end.line, end.frames, out.script.steps.size());
            return false;
        }
    }
    return true;
}

// SessionRecorder

SessionRecorder::~SessionRecorder()
{
    // Reached with an open file only when Close was not called. The waiting steps are saved, but
    // no end line is written.
    if (_file)
    {
        FlushSteps();
        std::fclose(_file);
    }
}

bool SessionRecorder::Open(const std::string& path, const SessionStart& start, const platform::KeyValueStore& store,
                           std::string& error)
{
    _file = std::fopen(path.c_str(), "w");
    if (!_file)
    {
        error = fmt::format("{}: cannot write the recording", path);
        return false;
    }
    fmt::print(_file, "# Oxygen Run session, written by --record. Replay it headless: game --replay FILE\n"
                      "# How it began (the build, the random seed, the scene, the store); then each frame's real "
                      "seconds\n"
                      "# (steps S, or S*N for N alike) with that frame's input events after it; then how it ended.\n");
    fmt::print(_file, "build {}\nseed {}\n", EncodeWord(BuildId()), start.seed);
    if (start.scene)
    {
        fmt::print(_file, "scene {}\n", *start.scene);
    }
    if (!start.sceneFile.empty())
    {
        fmt::print(_file, "scene-file {}\n", EncodeWord(start.sceneFile));
    }
    std::array<char, 40> buf{};
    for (const auto& [key, v] : store.All())
    {
        switch (v.kind)
        {
        case platform::StoreKind::Int:
            fmt::print(_file, "store {} int {}\n", EncodeWord(key), v.i);
            break;
        case platform::StoreKind::Float:
            fmt::print(_file, "store {} float {}\n", EncodeWord(key), FloatText(v.f, buf));
            break;
        case platform::StoreKind::String:
            fmt::print(_file, "store {} string {}\n", EncodeWord(key), EncodeWord(v.s));
            break;
        }
    }
    // Puts the start of the session on disk before the first frame is played.
    std::fflush(_file);
    return true;
}

void SessionRecorder::OnFrame(float realStep, const platform::Input& input)
{
    if (!_file)
    {
        return;
    }
    ++_frames;
    // Exact float equality is meant here: a run is written as one number, so merging steps that
    // are merely close would change the replay. Steps 0.25, 0.25, 0.5 become "0.25*2 0.5".
    if (_runCount > 0 && _runs[_runCount - 1].step == realStep)
    {
        ++_runs[_runCount - 1].count;
    }
    else
    {
        // The array is full and this step starts a ninth run, so the eight before it go out as one
        // line and the new run takes slot 0.
        if (_runCount == kRunsPerLine)
        {
            FlushSteps();
        }
        _runs[_runCount++] = {realStep, 1};
    }
    const std::vector<platform::InputEvent>& events = input.FrameEvents();
    if (events.empty())
    {
        return;
    }
    // The frame's own step goes above its events: that is how a replay knows which frame they belong to.
    FlushSteps();
    for (size_t i = 0; i < events.size(); ++i)
    {
        const platform::InputEvent& e = events[i];
        // A key pressed and released within one frame reads as the script's "key".
        const bool tap = e.kind == platform::InputEvent::Kind::KeyDown && i + 1 < events.size() &&
                         events[i + 1].kind == platform::InputEvent::Kind::KeyUp && events[i + 1].key == e.key;
        WriteEvent(e, tap);
        // The release was already written as part of the tap, so the loop passes over it. With any
        // other event between press and release, both are written separately.
        i += tap ? 1 : 0;
    }
    // Lines are flushed as they are written, so that a crash leaves a recording of every frame before it.
    std::fflush(_file);
}

void SessionRecorder::WriteEvent(const platform::InputEvent& e, bool pressAndRelease)
{
    std::array<char, 40> x{};
    std::array<char, 40> y{};
    // Still one by one until a screen event arrives; positions are then matched as bare fractions.
    const platform::Vec2 screen = _screen;
    switch (e.kind)
    {
    case platform::InputEvent::Kind::Down:
    case platform::InputEvent::Kind::Move:
    {
        // Rebuilds the pixel from the fraction; FractionText looks for the shortest text that
        // gives this same float. `x` and `y` are separate buffers because both views are alive in
        // one print call.
        const float px = static_cast<float>(e.position.x * static_cast<double>(screen.x));
        const float py = static_cast<float>(e.position.y * static_cast<double>(screen.y));
        fmt::print(_file, "{:.6f} {} {} {}\n", e.time, e.kind == platform::InputEvent::Kind::Down ? "down" : "move",
                   FractionText(e.position.x, screen.x, px, x), FractionText(e.position.y, screen.y, py, y));
        break;
    }
    case platform::InputEvent::Kind::Up:
        fmt::print(_file, "{:.6f} up\n", e.time);
        break;
    case platform::InputEvent::Kind::Key:
    case platform::InputEvent::Kind::KeyDown:
    case platform::InputEvent::Kind::KeyUp:
    {
        const char* kind = pressAndRelease || e.kind == platform::InputEvent::Kind::Key
                               ? "key"
                               : (e.kind == platform::InputEvent::Kind::KeyDown ? "keydown" : "keyup");
        fmt::print(_file, "{:.6f} {} {}\n", e.time, kind, platform::KeyName(e.key));
        break;
    }
    case platform::InputEvent::Kind::Screen:
        // Here the position is a size, not a fraction. It must be stored before later events are
        // written, since their digits are chosen for this size.
        _screen = platform::Vec2(e.position);
        fmt::print(_file, "{:.6f} screen {} {}\n", e.time, e.position.x, e.position.y);
        break;
    }
}

void SessionRecorder::FlushSteps()
{
    // With nothing waiting no line is written, so a bare "steps" never appears.
    if (!_file || _runCount == 0)
    {
        return;
    }
    std::array<char, 40> buf{};
    std::fputs("steps", _file);
    for (size_t i = 0; i < _runCount; ++i)
    {
        const std::string_view step = FloatText(_runs[i].step, buf);
        if (_runs[i].count == 1)
        {
            fmt::print(_file, " {}", step);
        }
        else
        {
            fmt::print(_file, " {}*{}", step, _runs[i].count);
        }
    }
    std::fputc('\n', _file);
    std::fflush(_file);
    // The next frame starts a new run even if its step equals the last one written.
    _runCount = 0;
}

void SessionRecorder::Close(platform::World& world, const std::string& summary)
{
    if (!_file)
    {
        return;
    }
    // The waiting steps must come before the end line, or the frame count would exceed the steps
    // that LoadSession finds.
    FlushSteps();
    // Escaping keeps the summary a single word, so the line has the three arguments that
    // LoadSession demands.
    fmt::print(_file, "# frames, trace digest, summary line\nend {} {:016x} {}\n", _frames, world.GetTrace().Digest(),
               EncodeWord(summary));
    std::fclose(_file);
    // Makes later OnFrame and Close calls return at once and keeps the destructor from closing the
    // file twice.
    _file = nullptr;
}

} // namespace app
