#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

class Trace;

/// What a stored key holds.
enum class StoreKind
{
    Int,
    Float,
    String
};

/// One stored value, as --dump-store and the cache see it.
struct StoreValue
{
    StoreKind kind = StoreKind::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

/// The persistent key-value store of saved progress: a flat map from case-sensitive text keys to 32-bit ints,
/// 32-bit floats or texts. Every write is committed before it returns. A read of a key that holds another kind
/// returns the default, as a read of an absent key does. Reads come from a write-through cache.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    /// Erases every key.
    void DeleteAll();

    /// Every stored key in key order (for --dump-store and tests; the game never reads the whole store).
    const std::map<std::string, StoreValue, std::less<>>& All() const { return _cache; }

    /// Where writes are traced; may be null.
    void SetTrace(Trace* trace) { _trace = trace; }

    /// Empty while every write since the store opened reached storage; else why the latest failed one did not
    /// (its value stays in the cache for this run only).
    const std::string& WriteError() const { return _writeError; }

protected:
    /// Persists one value; the cache already holds it.
    virtual void Write(std::string_view key, const StoreValue& value) = 0;
    virtual void Erase() = 0;
    /// Called by Write or Erase when storage refused the change; logs it (once per distinct message).
    void ReportWriteError(std::string message);

    std::map<std::string, StoreValue, std::less<>> _cache;

private:
    void Put(std::string_view key, StoreValue value);
    Trace* _trace = nullptr;
    std::string _writeError;
};

/// A store that lives only as long as the process: tests and throwaway runs.
class MemoryStore final : public KeyValueStore
{
protected:
    void Write(std::string_view, const StoreValue&) override {}
    void Erase() override {}
};

} // namespace platform
