#pragma once

#include "platform/core/function.h"
#include "platform/core/world.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// One parameter of an app event: a key with a text or an integer value.
struct AppEventParam
{
    std::string key;
    bool isText = true;
    std::string text;
    int number = 0;

    /// A text parameter.
    static AppEventParam Text(std::string_view k, std::string_view v)
    {
        return {std::string(k), true, std::string(v), 0};
    }
    /// An integer parameter.
    static AppEventParam Int(std::string_view k, int v) { return {std::string(k), false, {}, v}; }
};

/// What the app-events service was asked to send, as tests read it.
struct AppEventRecord
{
    std::string name;
    std::vector<AppEventParam> params;
    double time = 0;
};

/// The app-events service: the analytics sink a release build would report to. There is no network client: every
/// event is one JSON line appended to a log file (when one is set) and to the trace, so a designer can read what
/// would have been sent. Initialisation completes at once; activation is logged as an event of its own.
class AppEvents final : public Service
{
public:
    /// The world's app-events service, adding one with no log file when it has none. Main thread only.
    static AppEvents& Of(World& world);

    explicit AppEvents(World& world) : _world(world) {}
    ~AppEvents() override;
    AppEvents(const AppEvents&) = delete;
    AppEvents& operator=(const AppEvents&) = delete;

    /// Appends events to the file at `path` from now on (created when missing); false, with a log line, when it
    /// cannot be opened. An empty path stops writing the file.
    bool SetLogFile(const std::string& path);

    /// True once Initialize has been called in this run.
    bool IsInitialized() const { return _initialized; }
    /// Initialises the service and calls `onDone` when it is ready (at once: the sink is local).
    void Initialize(const Callback& onDone);
    /// Reports that the application has been activated (a line named "activate_app").
    void ActivateApp();
    /// Sends one event with its parameters in order; `valueToSum` is sent only when it is not null.
    void LogEvent(std::string_view name, std::span<const AppEventParam> params, const float* valueToSum = nullptr);

    /// Every event sent in this run, oldest first, with activations; bounded to the latest kMaxRecords.
    const std::vector<AppEventRecord>& Records() const { return _records; }
    static constexpr size_t kMaxRecords = 256;

private:
    void Append(std::string_view name, std::string_view paramsJson);

    World& _world;
    std::FILE* _file = nullptr;
    bool _initialized = false;
    std::vector<AppEventRecord> _records;
};

} // namespace platform
