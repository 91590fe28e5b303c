/*
 * Turns each reported event into one JSON line. ActivateApp and LogEvent hand Append a name and a
 * finished parameter object; Append traces them and, while a log file is open, writes the line
 * there. The caller then adds a record to a bounded list in memory. Neither looks at the
 * initialized flag, so events count before Initialize too.
 */
#include "platform/core/app_events.h"

#include "platform/core/trace.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace platform
{

AppEvents& AppEvents::Of(World& world)
{
    if (AppEvents* events = world.GetService<AppEvents>())
    {
        return *events;
    }
    return world.AddService(std::make_unique<AppEvents>(world));
}

AppEvents::~AppEvents()
{
    if (_file)
    {
        std::fclose(_file);
    }
}

bool AppEvents::SetLogFile(const std::string& path)
{
    // The old file is closed before the new path is tried, so a failed open leaves no file at all.
    if (_file)
    {
        std::fclose(_file);
        _file = nullptr;
    }
    if (path.empty())
    {
        return true;
    }
    _file = std::fopen(path.c_str(), "a");
    if (!_file)
    {
        _world.GetTrace().Log(fmt::format("App events: cannot open {}; events go to the trace only.", path));
        return false;
    }
    return true;
}

void AppEvents::Initialize(const Callback& onDone)
{
    _initialized = true;
    if (onDone)
    {
        onDone();
    }
}

void AppEvents::ActivateApp()
{
    Append("activate_app", "{}");
    if (_records.size() >= kMaxRecords)
    {
        _records.erase(_records.begin());
    }
    _records.push_back({"activate_app", {}, _world.Clock().time});
}

void AppEvents::LogEvent(std::string_view name, std::span<const AppEventParam> params, const float* valueToSum)
{
    // An ordered object, so the line lists the parameters as the caller put them in.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const AppEventParam& p : params)
    {
        if (p.isText)
        {
            // A repeated key keeps its first position but takes the later value; the record below
            // still holds both.
            object[p.key] = p.text;
        }
        else
        {
            object[p.key] = p.number;
        }
    }
    if (valueToSum)
    {
        object["_valueToSum"] = *valueToSum;
    }
    // The replace handler turns invalid UTF-8 into a replacement character, where the default
    // would throw.
    Append(name, object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (_records.size() >= kMaxRecords)
    {
        _records.erase(_records.begin());
    }
    _records.push_back(
        {std::string(name), std::vector<AppEventParam>(params.begin(), params.end()), _world.Clock().time});
}

void AppEvents::Append(std::string_view name, std::string_view paramsJson)
{
    _world.GetTrace().App(name, paramsJson);
    if (!_file)
    {
        return;
    }
    const std::string quoted =
        nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The parameters are pasted in unescaped, so they must already be valid JSON without line
    // breaks.
    fmt::print(_file, "{{\"t\":{},\"name\":{},\"params\":{}}}\n", nlohmann::json(_world.Clock().time).dump(), quoted,
               paramsJson);
    std::fflush(_file);
}

} // namespace platform
