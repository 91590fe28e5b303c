#pragma once

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// One key's new value in a commit handed to a store's storage.
struct StoreWrite
{
    std::string_view key;
    const StoreValue* value = nullptr;
};

/// The persistent key-value store of saved progress: a flat map from case-sensitive text keys to 32-bit ints,
/// 32-bit floats or texts. Every write is committed before it returns, unless a StoreTransaction is open: then
/// the writes are committed together when it ends. A read of a key that holds another kind returns the default,
/// as a read of an absent key does. Reads come from a write-through cache.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    /// The stored int, or `defaultValue` when the key is absent or holds another kind.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// The stored float, or `defaultValue` when the key is absent or holds another kind.
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    /// The stored text, or `defaultValue` when the key is absent or holds another kind.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Stores an int under `key`, replacing whatever kind it held.
    void SetInt(std::string_view key, int value);
    /// Stores a float under `key`, replacing whatever kind it held.
    void SetFloat(std::string_view key, float value);
    /// Stores a text under `key`, replacing whatever kind it held.
    void SetString(std::string_view key, std::string_view value);
    /// Erases every key (in an open transaction, as part of its commit: the writes after it survive).
    void DeleteAll();

    /// Every committed key in key order (for --dump-store and tests; the game never reads the whole store).
    const std::map<std::string, StoreValue, std::less<>>& All() const { return _cache; }

    /// Where writes are traced; may be null.
    void SetTrace(Trace* trace) { _trace = trace; }

    /// Empty while every write since the store opened reached storage; else why the latest failed one did not
    /// (its value stays in the cache for this run only).
    const std::string& WriteError() const { return _writeError; }
    /// Writes that did not reach storage since the store opened: each key of a refused commit, and an erase.
    int FailedWrites() const { return _failedWrites; }

protected:
    /// Makes changes durable as one unit: when `eraseAll`, every stored key goes first; then `writes`, whose keys
    /// are distinct. All of them or none: empty when they reached storage, else why not (then none did).
    virtual std::string Persist(bool eraseAll, std::span<const StoreWrite> writes) = 0;
    /// How messages name the store ("/path/progress.db").
    virtual std::string_view Name() const { return "the store"; }

    std::map<std::string, StoreValue, std::less<>> _cache;

private:
    friend class StoreTransaction;

    const StoreValue* Find(std::string_view key) const;
    void Put(std::string_view key, StoreValue value);
    void CommitPending();
    void Apply(std::string_view key, StoreValue value);
    /// Counts and reports a write storage refused; `key` null for an erase of everything.
    void Failed(const std::string_view* key, const std::string& cause);

    Trace* _trace = nullptr;
    std::string _writeError;
    int _failedWrites = 0;
    // Failure messages already logged: a full disk fails every save of every frame, and one line per key and
    // cause says all there is to say.
    std::set<std::string> _reported;

    // The open transaction: its nesting depth, whether it erases first and its writes, one per key in the order
    // first written. Cleared after each commit but never shrunk, so commits of the same shape allocate nothing.
    int _depth = 0;
    bool _pendingErase = false;
    std::vector<std::pair<std::string, StoreValue>> _pending;
    size_t _pendingCount = 0;
    std::vector<StoreWrite> _pendingWrites;
};

/// Groups every write made to `store` while it is open into one commit, as a purchase must be (its money, level
/// and price): storage takes all of them or none, so no crash can leave some without the others. Reads through
/// the store see the writes at once; the cache and the trace take them when the group commits. A transaction
/// opened while another is open joins it, and the outermost one commits. When storage refuses the commit, the
/// cache takes the writes all the same (the run plays on with them unsaved) and FailedWrites() counts them.
/// Main thread only; must not outlive the store.
class StoreTransaction
{
public:
    /// Opens the group (or joins the one already open).
    explicit StoreTransaction(KeyValueStore& store);
    /// Commits, unless Commit() already did.
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    /// Commits now rather than at the end of the scope (a joined transaction leaves that to the outermost one);
    /// later writes are committed one by one again.
    void Commit();

private:
    KeyValueStore* _store;
};

/// A store that lives only as long as the process: tests and throwaway runs.
class MemoryStore final : public KeyValueStore
{
protected:
    std::string Persist(bool, std::span<const StoreWrite>) override { return {}; }
};

} // namespace platform
