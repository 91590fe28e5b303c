// Saved-progress store: what one committed write costs through the store against the same upsert done straight
// on SQLite (same disk, same settings), and what a cached read costs.

#include "platform/store/sqlite_store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The store's own folder under the system temp directory, so both sides write to the same disk.
struct TempDir
{
    TempDir()
    {
        // mkdtemp overwrites the X's in place, so it needs a writable string that ends with them.
        // The finished name is then copied to path.
        std::string pattern = (fs::temp_directory_path() / "bench-store-XXXXXX").string();
        if (mkdtemp(pattern.data()))
        {
            path = pattern;
        }
    }
    ~TempDir()
    {
        // An empty path means no folder was made, so there is nothing to delete.
        if (!path.empty())
        {
            fs::remove_all(path);
        }
    }
    // Stays empty when mkdtemp fails. The benchmarks declare their TempDir first, so it is
    // destroyed last, once the database in it is done with.
    std::string path;
};

// A handful of keys written in turn, like the currency keys a level writes as money comes in.
const std::vector<std::string>& Keys()
{
    // Built on the first call and shared from then on. "Fuel" and "fuel" are two rows, because
    // SQLite compares TEXT keys by case unless told otherwise.
    static const std::vector<std::string> keys = {"Currency", "Dna", "Gem", "Fuel", "Key", "fuel", "HighScoreZ"};
    return keys;
}

// One write per pass outside any StoreTransaction, to set against the autocommitted upsert of
// BM_RawSqliteUpsert.
void BM_StoreSetFloat(benchmark::State& state)
{
    TempDir dir;
    platform::StoreOpenResult opened = platform::OpenSqliteStore(dir.path + "/progress.db");
    if (!opened.store)
    {
        state.SkipWithError(opened.message.c_str());
        return;
    }
    platform::KeyValueStore& store = *opened.store;
    const auto& keys = Keys();
    size_t i = 0;
    for (auto _ : state)
    {
        // A key gets a new value each time its turn comes: "Currency" is set to 0 at i = 0 and to
        // 3.5 at i = 7, so no pass rewrites what is already there.
        store.SetFloat(keys[i % keys.size()], static_cast<float>(i) * 0.5f);
        ++i;
    }
    // The loop doesn't look at errors, which keeps the check out of the timing. A failed write
    // shows up here and voids the result.
    if (!store.WriteError().empty())
    {
        state.SkipWithError(store.WriteError().c_str());
    }
}
BENCHMARK(BM_StoreSetFloat)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The floor: the same schema, pragmas and prepared upsert, with nothing of the store around it.
void BM_RawSqliteUpsert(benchmark::State& state)
{
    TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    const std::string file = dir.path + "/progress.db";
    // The || chain stops at the first call that fails. CREATE TABLE can do without IF NOT EXISTS
    // because the folder is new, and NOMUTEX is allowed because one thread uses the connection.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db,
                           "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
    {
        // The message belongs to the connection, so it is read before the close. The statement is
        // prepared last and is still null on this path, leaving nothing to finalize.
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const auto& keys = Keys();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& key = keys[i % keys.size()];
        // SQLITE_STATIC makes SQLite read the key's bytes where they are, without a copy. They
        // must stay put until the step, which the static key list ensures.
        sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(upsert, 2, "float", -1, SQLITE_STATIC);
        // The product is computed as a float and then widened, so it is the same number
        // BM_StoreSetFloat passes.
        sqlite3_bind_double(upsert, 3, static_cast<double>(static_cast<float>(i) * 0.5f));
        // With no BEGIN around it, this step is a whole transaction and includes the commit.
        if (sqlite3_step(upsert) != SQLITE_DONE)
        {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        // A statement must be reset before it can be bound again; the next pass's binds would
        // otherwise be refused.
        sqlite3_reset(upsert);
        ++i;
    }
    // Finalize comes first, since sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteUpsert)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A purchase: money, level and price in one transaction, through the store.
void BM_StorePurchaseTransaction(benchmark::State& state)
{
    TempDir dir;
    platform::StoreOpenResult opened = platform::OpenSqliteStore(dir.path + "/progress.db");
    if (!opened.store)
    {
        state.SkipWithError(opened.message.c_str());
        return;
    }
    platform::KeyValueStore& store = *opened.store;
    int level = 0;
    for (auto _ : state)
    {
        // The guard lives for one pass, so its destructor runs inside the timed loop.
        platform::StoreTransaction purchase(store);
        // The first pass writes 1000000, level 1 and cost 10, the second 999999, 2 and 20.
        store.SetFloat("Currency", static_cast<float>(1000000 - level));
        store.SetInt("IncSpeedLevel", ++level);
        store.SetFloat("IncSpeedCost", static_cast<float>(level) * 10.0f);
    }
    if (!store.WriteError().empty())
    {
        state.SkipWithError(store.WriteError().c_str());
    }
}
BENCHMARK(BM_StorePurchaseTransaction)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Its floor: the same three upserts between BEGIN IMMEDIATE and COMMIT, prepared, straight on SQLite.
void BM_RawSqlitePurchaseTransaction(benchmark::State& state)
{
    TempDir dir;
    sqlite3* db = nullptr;
    const std::string file = dir.path + "/progress.db";
    const char* statements[] = {"BEGIN IMMEDIATE",
                                "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                "COMMIT"};
    // Null until prepared. Finalizing null does nothing, so the cleanup below also works after a
    // failed setup.
    sqlite3_stmt* prepared[3] = {};
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT "
                           "ROWID",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; i < 3 && ok; ++i)
    {
        ok = sqlite3_prepare_v3(db, statements[i], -1, SQLITE_PREPARE_PERSISTENT, &prepared[i], nullptr) == SQLITE_OK;
    }
    const auto step = [&](sqlite3_stmt* s)
    {
        // The result is kept before the reset, which makes the statement ready for the next pass
        // whether or not it succeeded.
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return done;
    };
    const auto upsert = [&](const char* key, const char* kind, double value)
    {
        sqlite3_bind_text(prepared[1], 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(prepared[1], 2, kind, -1, SQLITE_STATIC);
        sqlite3_bind_double(prepared[1], 3, value);
        return step(prepared[1]);
    };
    int level = 0;
    for (auto _ : state)
    {
        if (!ok)
        {
            break;
        }
        ++level;
        // The && chain keeps the order BEGIN, three upserts, COMMIT and stops at the first
        // failure. A transaction left open that way is rolled back when the connection closes.
        ok = step(prepared[0]) && upsert("Currency", "float", 1000000 - level) &&
             upsert("IncSpeedLevel", "int", level) && upsert("IncSpeedCost", "float", level * 10.0) &&
             step(prepared[2]);
    }
    if (!ok)
    {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    for (sqlite3_stmt* s : prepared)
    {
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePurchaseTransaction)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Reads come from the cache: a store the size of a late-game save, read under keys that exist.
void BM_StoreGetFloat(benchmark::State& state)
{
    TempDir dir;
    platform::StoreOpenResult opened = platform::OpenSqliteStore(dir.path + "/progress.db");
    if (!opened.store)
    {
        state.SkipWithError(opened.message.c_str());
        return;
    }
    platform::KeyValueStore& store = *opened.store;
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i)
    {
        // Names are built before the timed loop, so reads don't pay for string work.
        keys.push_back("IncUpgrade" + std::to_string(i) + "Cost");
        store.SetFloat(keys.back(), static_cast<float>(i));
    }
    size_t i = 0;
    for (auto _ : state)
    {
        // DoNotOptimize keeps the compiler from dropping a read whose result is unused. The
        // fallback -1 lies outside the stored values, 0 to 199.
        benchmark::DoNotOptimize(store.GetFloat(keys[i % keys.size()], -1));
        ++i;
    }
}
BENCHMARK(BM_StoreGetFloat)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
