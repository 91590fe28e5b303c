/*
 * Turns the command line into an Options that Run can act on without checking the values again.
 * CLI11 matches option names and stores plain text, flags and the seed, while times, counts and
 * --set requests go through stricter readers here. Those readers return false on bad input and
 * ParseOptions turns that into exit code 2, so a mistake stops the program before a store or scene
 * is opened. Combinations of options are checked partly by CLI11 during the parse and partly by
 * hand after it.
 */
#include "app/options.h"

#include "platform/core/numbers.h"

#include <CLI/CLI.hpp>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace app
{

// On failure `out` may already hold the key and kind, so a caller must drop it when this returns
// false.
bool ParseAssignment(const std::string& text, StoreAssignment& out, std::string& error)
{
    const size_t eq = text.find('=');
    // The colon is looked for only after the first '=', so a key may contain colons and a value
    // may contain both signs: "a:b=int:5" has key "a:b", and "k=string:x:y=z" has value "x:y=z".
    const size_t colon = eq == std::string::npos ? std::string::npos : text.find(':', eq);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos)
    {
        error = fmt::format("--set '{}': expected KEY=int:V, KEY=float:V or KEY=string:V", text);
        return false;
    }
    out.key = text.substr(0, eq);
    const std::string kind = text.substr(eq + 1, colon - eq - 1);
    const std::string value = text.substr(colon + 1);
    const char* b = value.data();
    const char* e = value.data() + value.size();
    if (kind == "int")
    {
        out.kind = StoreAssignment::Kind::Int;
        // from_chars stops at the first character it cannot use, so the end pointer is compared
        // too: "12abc" would otherwise pass as 12. An empty value fails through the error code.
        const auto [ptr, ec] = std::from_chars(b, e, out.i);
        if (ec != std::errc() || ptr != e)
        {
            error = fmt::format("--set '{}': '{}' is not a 32-bit integer", text, value);
            return false;
        }
    }
    else if (kind == "float")
    {
        out.kind = StoreAssignment::Kind::Float;
        double d = 0;
        // Read as a double first, so that 1e39, finite here but too large for a float, gets the
        // range message below instead of turning into infinity.
        if (!platform::ParseNumber(value, d) || !std::isfinite(d))
        {
            error = fmt::format("--set '{}': '{}' is not a finite number", text, value);
            return false;
        }
        // Too small a value rounds to zero or a denormal, as any stored float would; too large has no float.
        if (std::fabs(d) > static_cast<double>(FLT_MAX))
        {
            error = fmt::format("--set '{}': '{}' is beyond the range of a stored float (about 3.4e38)", text, value);
            return false;
        }
        out.f = static_cast<float>(d);
    }
    else if (kind == "string")
    {
        out.kind = StoreAssignment::Kind::String;
        // Taken as it stands, so "KEY=string:" stores an empty string.
        out.s = value;
    }
    else
    {
        error = fmt::format("--set '{}': the kind must be int, float or string, not '{}'", text, kind);
        return false;
    }
    return true;
}

namespace
{

// The numeric options are read here rather than by the command-line library, which takes "nan", "inf", hex and
// octal and saturates numbers out of range.
bool ReadSeconds(const char* option, const std::string& text, double& out)
{
    if (!platform::ParseNumber(text, out) || !std::isfinite(out))
    {
        fmt::print(stderr, "{} '{}': not a finite number of seconds\n", option, text);
        return false;
    }
    if (out < 0)
    {
        fmt::print(stderr, "{} '{}': a game time is 0 or more\n", option, text);
        return false;
    }
    return true;
}

// T comes from the field being filled, long for frames and int for a scene, and sets the largest
// value accepted. It must be signed for the check below zero to mean anything; `what` names the
// quantity in messages.
template <class T> bool ReadCount(const char* option, const std::string& text, T& out, const char* what)
{
    const char* b = text.data();
    const char* e = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(b, e, out);
    // Tested before the general failure, which would also catch it and call a number with too many
    // digits "not a whole number".
    if (ec == std::errc::result_out_of_range)
    {
        fmt::print(stderr, "{} '{}': beyond the largest {} ({})\n", option, text, what, std::numeric_limits<T>::max());
        return false;
    }
    // "1.5" ends up here: from_chars reads 1 and stops at the point.
    if (ec != std::errc() || ptr != e)
    {
        fmt::print(stderr, "{} '{}': not a whole number\n", option, text);
        return false;
    }
    if (out < 0)
    {
        fmt::print(stderr, "{} '{}': a {} is 0 or more\n", option, text, what);
        return false;
    }
    return true;
}

} // namespace

// CLI11 writes straight into `out` while parsing, so `out` is partly filled even when the command
// line is refused; a returned code means stop and ignore it.
std::optional<int> ParseOptions(int argc, char** argv, Options& out)
{
    CLI::App cli{"Oxygen Run: a one-finger action game. Runs in a window, or headless with --headless."};
    cli.footer("In a window the left mouse button is the finger; Space earns one DNA and one gem (a testing "
               "shortcut);\nEscape or closing the window quits. Minimised or unfocused, the game pauses.");
    // Numbers arrive as text and are read after the parse. These strings are bound by reference,
    // so they must live until then.
    std::string secondsText, framesText, sceneText, atText;
    cli.add_flag("--headless", out.headless, "Run without a window (default length: 10 s of game time)");
    auto* seconds = cli.add_option("--seconds", secondsText, "Stop after this much game time (seconds)");
    auto* frames = cli.add_option("--frames", framesText, "Stop after this many frames");
    seconds->excludes(frames);
    auto* save = cli.add_option("--save", out.savePath, "The progress store file (default: the user's data directory)");
    std::vector<std::string> sets;
    cli.add_option("--set", sets, "Write a stored key before the run: KEY=int:V, KEY=float:V or KEY=string:V");
    cli.add_flag("--dump-store", out.dumpStore, "Print every stored key as JSON, then exit");
    auto* scene = cli.add_option("--scene", sceneText, "Start at this build index instead of the boot scene");
    auto* sceneFile = cli.add_option("--scene-file", out.sceneFile, "Open a scene file that is not in the build list");
    auto* input = cli.add_option("--input", out.inputFile, "Scripted input, or a recording to replay");
    auto* shot = cli.add_option("--screenshot", out.screenshot, "Render the frame at --at seconds to this PNG");
    // CLI11 refuses --at without --screenshot, since the time has no use on its own.
    auto* at = cli.add_option("--at", atText, "Game time of the screenshot (seconds)")->needs(shot);
    auto* trace = cli.add_option("--trace", out.tracePath, "Write one JSON line per notable happening to this file");
    auto* assets = cli.add_option("--assets", out.assetsDir, "The assets folder");
    auto* record =
        cli.add_option("--record", out.recordPath, "Write the session as it is played to this file (a recording)");
    // Both options name the one session file that Run loads, so only one may be given.
    auto* replay =
        cli.add_option("--replay", out.replayPath, "Replay a recording headless, from the store it began with")
            ->excludes(input);
    // Stays empty when not given, which lets Run fall back on the recording's seed and then on the
    // default.
    cli.add_option("--seed", out.seed, "Seed of the game's random draws (default: a recording's, else 1)");
    cli.add_flag("--autoplay", out.autoplay,
                 "The game plays itself through the player's controls; headless, a replayable demo and soak test");
    // A request for help also leaves parse as a ParseError; cli.exit prints the help or the error
    // text and returns the matching code.
    try
    {
        cli.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // Every refusal of a command line exits 2, whatever kind of mistake it was; --help exits 0.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // count() tells an option given with an empty value from one not given at all; the string
    // alone is empty in both cases.
    if (save->count() > 0 && out.savePath.empty())
    {
        // An empty path would quietly fall back to the player's own store.
        fmt::print(stderr, "--save: the store path is empty\n");
        return 2;
    }
    // An empty path would be taken as no option at all, and the run would quietly do something else.
    for (const CLI::Option* path : {sceneFile, input, shot, trace, assets, record, replay})
    {
        if (path->count() > 0 && path->as<std::string>().empty())
        {
            fmt::print(stderr, "{} '': needs a path\n", path->get_name());
            return 2;
        }
    }
    // emplace() runs only when the option was given, so an absent --seconds leaves the optional
    // empty and LimitsFor chooses the length. The same holds for --frames and --scene below.
    if (seconds->count() > 0 && !ReadSeconds("--seconds", secondsText, out.seconds.emplace()))
    {
        return 2;
    }
    if (frames->count() > 0 && !ReadCount("--frames", framesText, out.frames.emplace(), "frame count"))
    {
        return 2;
    }
    if (scene->count() > 0 && !ReadCount("--scene", sceneText, out.scene.emplace(), "build index"))
    {
        return 2;
    }
    if (at->count() > 0 && !ReadSeconds("--at", atText, out.screenshotAt))
    {
        return 2;
    }
    // Requests keep their command-line order and repeated keys are not merged, so with A=int:1
    // then A=int:2 the write of 2 comes last.
    for (const std::string& s : sets)
    {
        StoreAssignment a;
        std::string error;
        if (!ParseAssignment(s, a, error))
        {
            fmt::print(stderr, "{}\n", error);
            return 2;
        }
        out.sets.push_back(std::move(a));
    }
    // Run lets a scene file win over an index, so giving both would silently ignore --scene. The
    // optional is tested for presence, so index 0 counts as given.
    if (!out.sceneFile.empty() && out.scene)
    {
        fmt::print(stderr, "--scene and --scene-file cannot be used together\n");
        return 2;
    }
    // Besides opening no game window, this makes LimitsFor end the run at the recording's last
    // frame when neither --seconds nor --frames is given.
    if (!out.replayPath.empty())
    {
        out.headless = true;
    }
    return std::nullopt;
}

} // namespace app
