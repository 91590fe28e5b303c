#pragma once

#include "platform/core/input.h"
#include "platform/core/store.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{
class World;
} // namespace platform

namespace app
{

/// The id of this build of the game (its source commit, "-dirty" when built from a changed tree), as a recording
/// writes it down.
std::string_view BuildId();

/// How a recorded session ended: its frame count, the digest of its trace and its summary line.
struct SessionEnd
{
    int line = 0;
    long frames = 0;
    uint64_t traceDigest = 0;
    std::string summary;
};

/// An input file read back: a plain script (events by game time) or a recording (`--record`), which adds how the
/// session started and how it ended.
struct Session
{
    std::string path;
    platform::InputScript script;
    /// The build that recorded it and the line saying so; empty for a plain script.
    std::string build;
    int buildLine = 0;
    std::optional<uint64_t> seed;
    std::optional<int> scene;
    std::string sceneFile;
    /// The store as the session began (after any --set).
    std::map<std::string, platform::StoreValue, std::less<>> store;
    std::optional<SessionEnd> end;

    /// True for a file --record wrote (it has frame steps).
    bool IsRecording() const { return !script.steps.empty(); }
    /// The drawable size the session was played on (its first screen event), or none.
    std::optional<platform::Vec2> StartScreen() const;
};

/// Reads a script or a recording; false with `error` ("FILE:LINE: what is wrong") when it cannot be read, is
/// damaged or holds a line it does not know.
bool LoadSession(const std::string& path, Session& out, std::string& error);

/// What the run tells whoever replays or records it, start to end.
struct SessionStart
{
    uint64_t seed = 0;
    std::optional<int> scene;
    std::string sceneFile;
};

/// Writes a session as it is played: how it started (build, seed, scene, the store), then each frame's real
/// length and the input events it was made of, then how it ended. Every line is flushed as written, so a session
/// cut short by a crash still replays up to its last frame. Writes allocate nothing once warm.
class SessionRecorder
{
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// Creates `path` and writes the start; false with `error` set when the file cannot be written.
    bool Open(const std::string& path, const SessionStart& start, const platform::KeyValueStore& store,
              std::string& error);
    /// True between a successful Open and Close.
    bool IsOpen() const { return _file != nullptr; }
    /// Notes a frame just stepped: the real seconds it was given and the input events it read.
    void OnFrame(float realStep, const platform::Input& input);
    /// Writes how the session ended (frames, trace digest, summary line) and closes the file.
    void Close(platform::World& world, const std::string& summary);

private:
    void FlushSteps();
    void WriteEvent(const platform::InputEvent& e, bool pressAndRelease);

    std::FILE* _file = nullptr;
    /// Steps not yet written: runs of equal lengths, at most a line's worth.
    struct Run
    {
        float step;
        long count;
    };
    static constexpr size_t kRunsPerLine = 8;
    Run _runs[kRunsPerLine] = {};
    size_t _runCount = 0;
    long _frames = 0;
    /// The drawable size the events being written are fractions of (the last screen event's).
    platform::Vec2 _screen{1};
};

} // namespace app
