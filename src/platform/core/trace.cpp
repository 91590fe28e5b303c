#include "platform/core/trace.h"

#include "platform/core/internal/json_text.h"
#include "platform/core/store.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <iterator>
#include <nlohmann/json.hpp>

namespace platform
{

namespace
{
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
} // namespace

Trace::~Trace()
{
    if (_file)
    {
        std::fclose(_file);
    }
}

bool Trace::Open(const std::string& path)
{
    if (_file)
    {
        std::fclose(_file);
    }
    _path = path;
    _writeError.clear();
    _file = std::fopen(path.c_str(), "w");
    _openError = _file ? std::string() : std::strerror(errno);
    return _file != nullptr;
}

void Trace::SetDigest(bool on)
{
    _digesting = on;
    _digest = kFnvOffset;
}

// Texts in the fields are quoted with QuoteJson: keys and texts come from files, the store and the command line, in
// any bytes, and every line must still be JSON.
void Trace::WriteLine(std::string_view kind, std::string_view fieldsJson)
{
    if (!Tracing())
    {
        return;
    }
    _line.clear();
    fmt::format_to(std::back_inserter(_line), "{{\"t\":{},\"f\":{},\"kind\":\"{}\"{}{}}}\n",
                   nlohmann::json(_clock.time).dump(), _clock.frameCount, kind, fieldsJson.empty() ? "" : ",",
                   fieldsJson);
    if (_digesting)
    {
        // FNV-1a: order-sensitive, so the same lines in another order are another trace.
        for (const char c : _line)
        {
            _digest = (_digest ^ static_cast<unsigned char>(c)) * kFnvPrime;
        }
    }
    // Flushed line by line, so that a killed run leaves every line it wrote; a full device shows only here.
    if (!_file || (std::fwrite(_line.data(), 1, _line.size(), _file) == _line.size() && std::fflush(_file) == 0))
    {
        return;
    }
    const int error = errno;
    std::fclose(_file);
    _file = nullptr;
    _writeError = fmt::format("{}: cannot write the trace: {}", _path, std::strerror(error));
    Log(_writeError);
}

void Trace::Log(std::string_view text)
{
    if (!_quiet)
    {
        fmt::print(stderr, "{}\n", text);
    }
    if (_capture)
    {
        _captured.emplace_back(text);
    }
    if (Tracing())
    {
        WriteLine("log", fmt::format("\"text\":{}", QuoteJson(text)));
    }
}

void Trace::Debug(std::string_view text)
{
    if (_capture)
    {
        _captured.emplace_back(text);
    }
    if (Tracing())
    {
        WriteLine("log", fmt::format("\"text\":{}", QuoteJson(text)));
    }
}

void Trace::Event(std::string_view name)
{
    if (Tracing())
    {
        WriteLine("event", fmt::format("\"name\":{}", QuoteJson(name)));
    }
}

void Trace::State(std::string_view state)
{
    if (Tracing())
    {
        WriteLine("state", fmt::format("\"state\":{}", QuoteJson(state)));
    }
}

void Trace::Load(int buildIndex)
{
    if (Tracing())
    {
        WriteLine("load", fmt::format("\"index\":{}", buildIndex));
    }
}

void Trace::StoreWrite(std::string_view key, const StoreValue& value)
{
    if (!Tracing())
    {
        return;
    }
    std::string v;
    const char* type = "int";
    switch (value.kind)
    {
    case StoreKind::Int:
        v = std::to_string(value.i);
        break;
    case StoreKind::Float:
        type = "float";
        v = nlohmann::json(value.f).dump();
        break;
    case StoreKind::String:
        type = "string";
        v = QuoteJson(value.s);
        break;
    }
    WriteLine("store", fmt::format("\"key\":{},\"type\":\"{}\",\"value\":{}", QuoteJson(key), type, v));
}

void Trace::StoreErase()
{
    if (Tracing())
    {
        WriteLine("store", "\"erase\":true");
    }
}

void Trace::Sound(std::string_view op, std::string_view name)
{
    if (Tracing())
    {
        WriteLine("sound", fmt::format("\"op\":{},\"name\":{}", QuoteJson(op), QuoteJson(name)));
    }
}

void Trace::HapticPreset(std::string_view preset)
{
    if (Tracing())
    {
        WriteLine("haptic", fmt::format("\"preset\":{}", QuoteJson(preset)));
    }
}

void Trace::HapticPulse(float amplitude, float frequency, float duration)
{
    // Shortest text that reads back as the same float: 0.1f is written 0.1, not 0.10000000149011612.
    const auto number = [](float v) { return std::isfinite(v) ? fmt::format("{}", v) : std::string("null"); };
    if (Tracing())
    {
        WriteLine("haptic", fmt::format("\"amplitude\":{},\"frequency\":{},\"duration\":{}", number(amplitude),
                                        number(frequency), number(duration)));
    }
}

void Trace::Effect(std::string_view name, float x, float y, float z)
{
    // Wherever the other lines go: a replay's digest without the effects would part from its recording.
    if (Tracing())
    {
        const auto number = [](float v) { return std::isfinite(v) ? fmt::format("{}", v) : std::string("null"); };
        WriteLine("effect",
                  fmt::format("\"name\":{},\"position\":[{},{},{}]", QuoteJson(name), number(x), number(y), number(z)));
    }
}

void Trace::App(std::string_view name, std::string_view paramsJson)
{
    if (Tracing())
    {
        WriteLine("app",
                  fmt::format("\"name\":{},\"params\":{}", QuoteJson(name), paramsJson.empty() ? "{}" : paramsJson));
    }
}

} // namespace platform
