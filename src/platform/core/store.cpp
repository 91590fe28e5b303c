/*
 * Each write goes to storage through the virtual Persist first, then into the cache and the trace,
 * and a refusal is reported last. With no transaction open, Put runs that sequence at once for its
 * single key. While `_depth` is above zero, writes and erases only collect in the pending fields,
 * and the StoreTransaction that brings the depth back to zero has CommitPending send them as one
 * batch.
 */
#include "platform/core/store.h"

#include "platform/core/trace.h"

#include <fmt/core.h>

namespace platform
{

// The pending writes are searched before the cache, since they are newer. The pointer leads into
// one of those containers, so use it before the next write.
const StoreValue* KeyValueStore::Find(std::string_view key) const
{
    if (_depth > 0)
    {
        for (size_t i = 0; i < _pendingCount; ++i)
        {
            if (_pending[i].first == key)
            {
                return &_pending[i].second;
            }
        }
        // The cache still holds the old values until the commit, so a key not written since the
        // erase must read as absent here.
        if (_pendingErase)
        {
            return nullptr;
        }
    }
    auto it = _cache.find(key);
    return it != _cache.end() ? &it->second : nullptr;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const
{
    const StoreValue* v = Find(key);
    return v && v->kind == StoreKind::Int ? v->i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const
{
    const StoreValue* v = Find(key);
    return v && v->kind == StoreKind::Float ? v->f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const StoreValue* v = Find(key);
    return v && v->kind == StoreKind::String ? v->s : std::string(defaultValue);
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

// Within a group a repeated key overwrites its entry in place, which keeps the keys distinct as
// Persist requires: a=1, b=2, a=3 leaves a=3, b=2.
void KeyValueStore::Put(std::string_view key, StoreValue value)
{
    if (_depth > 0)
    {
        for (size_t i = 0; i < _pendingCount; ++i)
        {
            if (_pending[i].first == key)
            {
                _pending[i].second = std::move(value);
                return;
            }
        }
        // Slots past `_pendingCount` are left over from earlier commits and are reused before the
        // vector grows.
        if (_pendingCount == _pending.size())
        {
            _pending.emplace_back();
        }
        _pending[_pendingCount].first.assign(key);
        _pending[_pendingCount].second = std::move(value);
        ++_pendingCount;
        return;
    }
    // `write` points at the local value, so Persist has to run before Apply moves it away.
    const StoreWrite write{key, &value};
    const std::string cause = Persist(false, {&write, 1});
    Apply(key, std::move(value));
    if (!cause.empty())
    {
        Failed(&key, cause);
    }
}

void KeyValueStore::DeleteAll()
{
    if (_depth > 0)
    {
        // Writes made earlier in the group are erased with the rest.
        _pendingErase = true;
        _pendingCount = 0;
        return;
    }
    const std::string cause = Persist(true, {});
    _cache.clear();
    if (_trace)
    {
        _trace->StoreErase();
    }
    if (!cause.empty())
    {
        Failed(nullptr, cause);
    }
}

void KeyValueStore::Apply(std::string_view key, StoreValue value)
{
    auto it = _cache.find(key);
    if (it == _cache.end())
    {
        it = _cache.emplace(std::string(key), StoreValue{}).first;
    }
    it->second = std::move(value);
    if (_trace)
    {
        _trace->StoreWrite(key, it->second);
    }
}

void KeyValueStore::CommitPending()
{
    const bool erase = _pendingErase;
    const size_t count = _pendingCount;
    // Only the flag and the count are reset; the slots keep their contents for the loops below.
    _pendingErase = false;
    _pendingCount = 0;
    if (!erase && count == 0)
    {
        return;
    }
    _pendingWrites.clear();
    for (size_t i = 0; i < count; ++i)
    {
        // These entries view strings and values inside `_pending`, which must not change until
        // Persist returns.
        _pendingWrites.push_back({_pending[i].first, &_pending[i].second});
    }
    const std::string cause = Persist(erase, _pendingWrites);
    if (erase)
    {
        _cache.clear();
        if (_trace)
        {
            _trace->StoreErase();
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        Apply(_pending[i].first, std::move(_pending[i].second));
    }
    if (cause.empty())
    {
        return;
    }
    if (erase)
    {
        Failed(nullptr, cause);
    }
    // Apply moved only the values out, so the keys are still readable. A refused erase with two
    // writes adds three failures.
    for (size_t i = 0; i < count; ++i)
    {
        const std::string_view key = _pending[i].first;
        Failed(&key, cause);
    }
}

void KeyValueStore::Failed(const std::string_view* key, const std::string& cause)
{
    // Counted before the duplicate check, so repeats that print nothing still count.
    ++_failedWrites;
    _writeError = key ? fmt::format("{}: cannot save \"{}\": {}", Name(), *key, cause)
                      : fmt::format("{}: cannot erase the saved progress: {}", Name(), cause);
    // The message names the key and the cause and nothing else that changes, so it stands for the pair.
    if (!_reported.insert(_writeError).second)
    {
        return;
    }
    if (_trace)
    {
        _trace->Log(_writeError);
    }
    else
    {
        fmt::print(stderr, "{}\n", _writeError);
    }
}

StoreTransaction::StoreTransaction(KeyValueStore& store) : _store(&store) { ++store._depth; }

StoreTransaction::~StoreTransaction() { Commit(); }

void StoreTransaction::Commit()
{
    if (!_store)
    {
        return;
    }
    KeyValueStore& store = *_store;
    // Cleared first, so a second Commit or the destructor cannot lower the depth twice.
    _store = nullptr;
    if (--store._depth == 0)
    {
        store.CommitPending();
    }
}

} // namespace platform
