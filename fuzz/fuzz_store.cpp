// The store's reader and the input-script parser: what a hand-edited or damaged progress file, and a script
// written by hand or by a recorder, reach.
//
// An input starting with "S" is a list of stored rows, each "<class><kind>KEY\x1fVALUE\x1e": class 'i' an
// integer (VALUE in decimal), 'r' a real (VALUE as 8 raw bytes, else in decimal), 't' a text, 'b' a blob, other a
// NULL; kind 'I', 'F' or 'S' for "int", "float" or "string", other for that byte as the kind. The rows are put
// straight into a store file, which the game then opens, dumps as --dump-store does, reads and writes back.
// Any other input is an input script or a recording, parsed and played into the input state.

#include "app/summary.h"
#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/store/sqlite_store.h"
#include "scratch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::string g_dir;

[[noreturn]] void Fail(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

struct Row
{
    char storage;
    char kind;
    std::string_view key;
    std::string_view value;
};

std::vector<Row> Rows(std::string_view in)
{
    std::vector<Row> rows;
    while (in.size() >= 2 && rows.size() < 64)
    {
        Row r{in[0], in[1], {}, {}};
        in.remove_prefix(2);
        const size_t keyEnd = std::min(in.find('\x1f'), in.size());
        r.key = in.substr(0, keyEnd);
        in.remove_prefix(std::min(keyEnd + 1, in.size()));
        const size_t valueEnd = std::min(in.find('\x1e'), in.size());
        r.value = in.substr(0, valueEnd);
        in.remove_prefix(std::min(valueEnd + 1, in.size()));
        rows.push_back(r);
    }
    return rows;
}

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        Fail("sqlite", sqlite3_errmsg(db));
    }
}

// The game's own table, filled the way only a hand edit or another version could.
void WriteRows(const std::string& path, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        Fail("sqlite open", path);
    }
    Exec(db, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO progress(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert,
                       nullptr);
    for (const Row& r : rows)
    {
        const char* kind = r.kind == 'I' ? "int" : r.kind == 'F' ? "float" : r.kind == 'S' ? "string" : nullptr;
        sqlite3_bind_text(insert, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
        if (kind)
        {
            sqlite3_bind_text(insert, 2, kind, -1, SQLITE_STATIC);
        }
        else
        {
            sqlite3_bind_text(insert, 2, &r.kind, 1, SQLITE_TRANSIENT);
        }
        const std::string value(r.value);
        switch (r.storage)
        {
        case 'i':
            sqlite3_bind_int64(insert, 3, std::strtoll(value.c_str(), nullptr, 10));
            break;
        case 'r':
        {
            double d = 0;
            if (value.size() == sizeof d)
            {
                std::memcpy(&d, value.data(), sizeof d);
            }
            else
            {
                d = std::strtod(value.c_str(), nullptr);
            }
            sqlite3_bind_double(insert, 3, d);
            break;
        }
        case 't':
            sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            break;
        case 'b':
            sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(insert, 3);
            break;
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void Remove(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    {
        std::remove((path + suffix).c_str());
    }
}

std::string DumpChecked(const platform::KeyValueStore& store)
{
    const std::string dump = app::DumpStoreJson(store);
    if (nlohmann::json::parse(dump, nullptr, false).is_discarded())
    {
        Fail("--dump-store printed no JSON", dump);
    }
    return dump;
}

void Store(std::string_view input)
{
    const std::string path = g_dir + "/progress.db";
    Remove(path);
    WriteRows(path, Rows(input));
    std::string first;
    {
        platform::StoreOpenResult opened = platform::OpenSqliteStore(path);
        if (!opened.store)
        {
            Fail("the game could not open its own table", opened.message);
        }
        platform::KeyValueStore& store = *opened.store;
        first = DumpChecked(store);
        platform::GameClock clock;
        platform::Trace trace(clock);
        trace.SetQuiet(true);
        if (!trace.Open("/dev/null"))
        {
            std::abort();
        }
        store.SetTrace(&trace);
        // Every value the reader let through is read as each kind and written back as the game would.
        const auto all = store.All();
        for (const auto& [key, v] : all)
        {
            const int i = store.GetInt(key, -1);
            const float f = store.GetFloat(key, -1);
            const std::string s = store.GetString(key, "-");
            switch (v.kind)
            {
            case platform::StoreKind::Int:
                store.SetInt(key, i);
                break;
            case platform::StoreKind::Float:
                store.SetFloat(key, f);
                break;
            case platform::StoreKind::String:
                store.SetString(key, s);
                break;
            }
        }
        store.SetTrace(nullptr);
    }
    platform::StoreOpenResult again = platform::OpenSqliteStore(path);
    if (!again.store)
    {
        Fail("the store did not open again", again.message);
    }
    if (DumpChecked(*again.store) != first)
    {
        Fail("what was read and written back reads differently", first);
    }
}

void Script(std::string_view input)
{
    platform::InputScript script;
    std::string error;
    if (!platform::ParseInputScript(input, "fuzz.input", script, error))
    {
        if (error.rfind("fuzz.input:", 0) != 0)
        {
            Fail("a script error without its file and line", error);
        }
        return;
    }
    double last = 0;
    for (const platform::InputEvent& e : script.events)
    {
        if (!std::isfinite(e.time) || e.time < last || !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
        {
            Fail("the parser let an unplayable event through");
        }
        last = e.time;
    }
    for (const float step : script.steps)
    {
        if (!std::isfinite(step) || step < 0)
        {
            Fail("the parser let an unplayable frame step through");
        }
    }
    platform::Input state;
    state.SetScript(script.events);
    for (const platform::InputEvent& e : script.events)
    {
        state.BeginFrame(e.time);
    }
    state.BeginFrame(last + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = fuzz::ScratchFolder("fuzz-store").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.starts_with('S'))
    {
        Store(input.substr(1));
    }
    else
    {
        Script(input);
    }
    return 0;
}
