#include "platform/core/store.h"

#include "platform/core/trace.h"

#include <fmt/core.h>

namespace platform
{

void KeyValueStore::ReportWriteError(std::string message)
{
    // A full disk fails every write of every frame: say it once, not sixty times a second.
    if (message == _writeError)
    {
        return;
    }
    _writeError = std::move(message);
    if (_trace)
    {
        _trace->Log(_writeError);
    }
    else
    {
        fmt::print(stderr, "{}\n", _writeError);
    }
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const
{
    auto it = _cache.find(key);
    return it != _cache.end() && it->second.kind == StoreKind::Int ? it->second.i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const
{
    auto it = _cache.find(key);
    return it != _cache.end() && it->second.kind == StoreKind::Float ? it->second.f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    auto it = _cache.find(key);
    return it != _cache.end() && it->second.kind == StoreKind::String ? it->second.s : std::string(defaultValue);
}

void KeyValueStore::Put(std::string_view key, StoreValue value)
{
    auto it = _cache.find(key);
    if (it == _cache.end())
    {
        it = _cache.emplace(std::string(key), StoreValue{}).first;
    }
    it->second = std::move(value);
    Write(key, it->second);
    if (_trace)
    {
        _trace->StoreWrite(key, it->second);
    }
}

void KeyValueStore::SetInt(std::string_view key, int value) { Put(key, StoreValue{StoreKind::Int, value, 0, {}}); }

void KeyValueStore::SetFloat(std::string_view key, float value)
{
    Put(key, StoreValue{StoreKind::Float, 0, value, {}});
}

void KeyValueStore::SetString(std::string_view key, std::string_view value)
{
    Put(key, StoreValue{StoreKind::String, 0, 0, std::string(value)});
}

void KeyValueStore::DeleteAll()
{
    _cache.clear();
    Erase();
    if (_trace)
    {
        _trace->StoreErase();
    }
}

} // namespace platform
