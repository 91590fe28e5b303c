#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app
{

/// A `--set KEY=kind:VALUE` request, validated.
struct StoreAssignment
{
    std::string key;
    enum class Kind
    {
        Int,
        Float,
        String
    } kind = Kind::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

/// Parses "KEY=int:V", "KEY=float:V" or "KEY=string:V"; false with `error` set when malformed.
bool ParseAssignment(const std::string& text, StoreAssignment& out, std::string& error);

/// Everything the command line can ask for.
struct Options
{
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string savePath;
    std::vector<StoreAssignment> sets;
    bool dumpStore = false;
    std::optional<int> scene;
    std::string sceneFile;
    std::string inputFile;
    std::string screenshot;
    double screenshotAt = 0;
    std::string tracePath;
    std::string assetsDir;
    /// Write the session as it is played to this file.
    std::string recordPath;
    /// Replay this recording headless, from the store it recorded.
    std::string replayPath;
    std::optional<uint64_t> seed;
    bool autoplay = false;
};

/// Parses argv; returns an exit code to stop with (0 after --help, 2 on a bad command line), or nothing to run.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

} // namespace app
