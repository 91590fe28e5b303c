#pragma once

#include "platform/core/clock.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

struct StoreValue;

/// The debug log and the --trace record: one JSON line per notable happening, each with the game time `t`, the
/// frame `f` and a `kind`. Log lines go to stderr, debug lines only to the trace; the trace file is written only
/// when opened, and its lines are summed into a digest only when asked (a recording checks its replay by it).
class Trace
{
public:
    explicit Trace(const GameClock& clock) : _clock(clock) {}
    ~Trace();

    /// Starts writing trace lines to `path`; false when it cannot be opened (OpenError() says why).
    bool Open(const std::string& path);
    /// True while trace lines are written: from a successful Open until a write fails.
    bool IsOpen() const { return _file != nullptr; }
    /// Why the trace file could not be opened, or empty.
    const std::string& OpenError() const { return _openError; }
    /// Empty while every trace line reached the file; else why one did not (the trace stops there, and the
    /// reason goes to the log once).
    const std::string& WriteError() const { return _writeError; }

    /// The engine's log: stderr, the trace, and the capture when on. For what a player or tester should see.
    void Log(std::string_view text);
    /// A developer's note: the trace and the capture, never the console.
    void Debug(std::string_view text);
    void Event(std::string_view name);
    void State(std::string_view state);
    void Load(int buildIndex);
    void StoreWrite(std::string_view key, const StoreValue& value);
    void StoreErase();
    void Sound(std::string_view op, std::string_view name);
    void HapticPreset(std::string_view preset);
    void HapticPulse(float amplitude, float frequency, float duration);
    /// A particle effect played from template `name` at world (x, y, z).
    void Effect(std::string_view name, float x, float y, float z);
    /// `paramsJson` is a JSON object text.
    void App(std::string_view name, std::string_view paramsJson);

    /// Keeps log lines in memory too (tests read them); off by default.
    void SetCapture(bool on) { _capture = on; }
    const std::vector<std::string>& CapturedLog() const { return _captured; }
    /// Silences stderr (tests that provoke errors on purpose).
    void SetQuiet(bool quiet) { _quiet = quiet; }

    /// Starts (or stops) summing every trace line, written to a file or not, into Digest(); starting resets it.
    void SetDigest(bool on);
    /// A 64-bit hash of the trace lines since SetDigest(true): two runs with one digest traced the same lines.
    uint64_t Digest() const { return _digest; }

private:
    bool Tracing() const { return _file || _digesting; }
    void WriteLine(std::string_view kind, std::string_view fieldsJson);

    const GameClock& _clock;
    std::FILE* _file = nullptr;
    std::string _path;
    std::string _openError;
    std::string _writeError;
    // Reused for every line, so that tracing allocates nothing once it has warmed up.
    std::string _line;
    bool _capture = false;
    bool _quiet = false;
    bool _digesting = false;
    uint64_t _digest = 0;
    std::vector<std::string> _captured;
};

} // namespace platform
