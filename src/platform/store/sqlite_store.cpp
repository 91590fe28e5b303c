// The saved-progress store over one SQLite file. SQLite stays inside this file: the game sees only store.h.

#include "platform/store/sqlite_store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <limits>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

namespace fs = std::filesystem;
using Cache = std::map<std::string, StoreValue, std::less<>>;

struct CloseDb
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

const char* KindName(StoreKind kind)
{
    switch (kind)
    {
    case StoreKind::Int:
        return "int";
    case StoreKind::Float:
        return "float";
    case StoreKind::String:
        return "string";
    }
    return "int";
}

// A default-constructed string_view has no data pointer, and SQLite binds a null pointer as NULL, not as "".
const char* TextOf(std::string_view s) { return s.data() ? s.data() : ""; }

class SqliteStore final : public KeyValueStore
{
public:
    SqliteStore(Db db, Statement upsert, Statement erase, Cache cache)
        : _db(std::move(db)), _upsert(std::move(upsert)), _erase(std::move(erase))
    {
        _cache = std::move(cache);
    }

protected:
    void Write(std::string_view key, const StoreValue& value) override
    {
        sqlite3_stmt* s = _upsert.get();
        // SQLITE_STATIC is safe: both texts outlive the step below, and nothing reads the bindings after it.
        sqlite3_bind_text64(s, 1, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(s, 2, KindName(value.kind), -1, SQLITE_STATIC);
        switch (value.kind)
        {
        case StoreKind::Int:
            sqlite3_bind_int(s, 3, value.i);
            break;
        case StoreKind::Float:
            // Every float is exactly a double, so the REAL column gives back the very same float.
            sqlite3_bind_double(s, 3, static_cast<double>(value.f));
            break;
        case StoreKind::String:
            sqlite3_bind_text64(s, 3, TextOf(value.s), value.s.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        if (const int rc = Step(s); rc != SQLITE_DONE)
        {
            ReportWriteError(fmt::format("{}: cannot save \"{}\": {}", File(), key, sqlite3_errstr(rc)));
        }
    }

    void Erase() override
    {
        if (const int rc = Step(_erase.get()); rc != SQLITE_DONE)
        {
            ReportWriteError(fmt::format("{}: cannot erase the saved progress: {}", File(), sqlite3_errstr(rc)));
        }
    }

private:
    static int Step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    }
    const char* File() const { return sqlite3_db_filename(_db.get(), "main"); }

    // Declared first so that it closes last, after its statements are finalized.
    Db _db;
    Statement _upsert;
    Statement _erase;
};

struct Attempt
{
    std::unique_ptr<KeyValueStore> store;
    std::string error;
    // The file's content is at fault (not a database, damaged, foreign schema), rather than a lock, memory or
    // write permission.
    bool fileAtFault = false;
    size_t skipped = 0;
    // The first few, for the message: a damaged table may hold thousands.
    std::vector<std::string> skippedKeys;
};

Attempt Fail(sqlite3* db, int rc, std::string what = {})
{
    Attempt a;
    a.error = what.empty() ? std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) : std::move(what);
    const int primary = rc & 0xff;
    a.fileAtFault =
        primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_NOMEM && primary != SQLITE_READONLY;
    return a;
}

Statement Prepare(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Statement(s);
}

// Runs `sql` to the end; `firstText` gets column 0 of the first row.
int Run(sqlite3* db, const char* sql, std::string* firstText = nullptr)
{
    int rc = SQLITE_OK;
    Statement s = Prepare(db, sql, rc);
    bool first = true;
    while (rc == SQLITE_OK && (rc = sqlite3_step(s.get())) == SQLITE_ROW)
    {
        if (first && firstText)
        {
            const unsigned char* text = sqlite3_column_text(s.get(), 0);
            *firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
        rc = SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Our table is exactly (key TEXT PRIMARY KEY, kind, value); anything else is another program's file. `empty`:
// the file holds nothing yet.
int CheckSchema(sqlite3* db, std::string& problem, bool& empty)
{
    int rc = SQLITE_OK;
    Statement info = Prepare(db, "SELECT name, lower(type) = 'text', pk FROM pragma_table_info('progress')", rc);
    // Column name to its place in the primary key; the key must also be declared TEXT.
    std::map<std::string, int> columns;
    bool textKey = false;
    while (rc == SQLITE_OK && (rc = sqlite3_step(info.get())) == SQLITE_ROW)
    {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        columns[name ? name : ""] = sqlite3_column_int(info.get(), 2);
        textKey = textKey || (name && std::string_view(name) == "key" && sqlite3_column_int(info.get(), 1));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
    {
        return rc;
    }
    if (columns.empty())
    {
        std::string tables;
        if ((rc = Run(db, "SELECT count(*) FROM sqlite_schema", &tables)) != SQLITE_OK)
        {
            return rc;
        }
        empty = tables == "0";
        if (!empty)
        {
            problem = "it is a database of something else (no progress table)";
        }
        return SQLITE_OK;
    }
    if (!textKey || columns != std::map<std::string, int>{{"key", 1}, {"kind", 0}, {"value", 0}})
    {
        problem = "its progress table has other columns than key, kind and value";
    }
    return SQLITE_OK;
}

// A row another version or a hand edit made unreadable is left alone in the file; its reader gets its default.
bool ReadRow(sqlite3_stmt* s, std::string& key, StoreValue& out)
{
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_TEXT)
    {
        return false;
    }
    key.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
               static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    const std::string_view kind(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    const int type = sqlite3_column_type(s, 2);
    if (kind == "int" && type == SQLITE_INTEGER)
    {
        const sqlite3_int64 v = sqlite3_column_int64(s, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        {
            return false;
        }
        out = StoreValue{StoreKind::Int, static_cast<int>(v), 0, {}};
        return true;
    }
    if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
    {
        const double v = sqlite3_column_double(s, 2);
        // Converting a finite double past the float range is undefined; infinity itself is a float.
        if (!std::isinf(v) && !(std::fabs(v) <= static_cast<double>(FLT_MAX)))
        {
            return false;
        }
        out = StoreValue{StoreKind::Float, 0, static_cast<float>(v), {}};
        return true;
    }
    if (kind == "string" && type == SQLITE_TEXT)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        out = StoreValue{StoreKind::String, 0, 0, std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 2)))};
        return true;
    }
    return false;
}

Attempt TryOpen(const std::string& file)
{
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
    {
        return Fail(raw, rc);
    }
    // A file we may not write to opens read-only without a word; every save would then fail.
    if (sqlite3_db_readonly(raw, "main") == 1)
    {
        return Fail(raw, SQLITE_READONLY, "the file cannot be written");
    }
    // Only a second copy of the game would hold the write lock; wait a moment for it rather than fail a save.
    sqlite3_busy_timeout(raw, 1000);
    // Only reads until the file is known to be ours, so that a file moved aside is moved as it was found.
    std::string check;
    if ((rc = Run(raw, "PRAGMA quick_check", &check)) != SQLITE_OK)
    {
        return Fail(raw, rc);
    }
    if (check != "ok")
    {
        std::replace(check.begin(), check.end(), '\n', ' ');
        return Fail(raw, SQLITE_CORRUPT, "it failed its integrity check: " + check);
    }
    std::string problem;
    bool empty = false;
    if ((rc = CheckSchema(raw, problem, empty)) != SQLITE_OK)
    {
        return Fail(raw, rc);
    }
    if (!problem.empty())
    {
        return Fail(raw, SQLITE_CORRUPT, problem);
    }
    // WAL with NORMAL sync: a commit survives the process being killed; a power cut may lose the last few
    // commits but never leaves the file damaged.
    if ((rc = Run(raw, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (rc = Run(raw, "PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
        (empty && (rc = Run(raw, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) "
                                 "WITHOUT ROWID")) != SQLITE_OK))
    {
        return Fail(raw, rc);
    }

    int rcUpsert = SQLITE_OK, rcErase = SQLITE_OK;
    Statement upsert = Prepare(raw,
                               "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                               rcUpsert);
    Statement erase = Prepare(raw, "DELETE FROM progress", rcErase);
    Statement all = Prepare(raw, "SELECT key, kind, value FROM progress", rc);
    if (rcUpsert != SQLITE_OK || rcErase != SQLITE_OK || rc != SQLITE_OK)
    {
        return Fail(raw, rc != SQLITE_OK ? rc : rcUpsert != SQLITE_OK ? rcUpsert : rcErase);
    }
    Attempt a;
    Cache cache;
    std::string key;
    StoreValue value;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW)
    {
        if (ReadRow(all.get(), key, value))
        {
            cache.insert_or_assign(key, std::move(value));
        }
        else if (++a.skipped < 6)
        {
            const auto* k = sqlite3_column_text(all.get(), 0);
            a.skippedKeys.emplace_back(k ? reinterpret_cast<const char*>(k) : "(no key)");
        }
    }
    if (rc != SQLITE_DONE)
    {
        return Fail(raw, rc);
    }
    all.reset();
    a.store = std::make_unique<SqliteStore>(std::move(db), std::move(upsert), std::move(erase), std::move(cache));
    return a;
}

// Why the file is plainly no database, or empty if it may be one: an empty file is a valid empty database, and
// anything else starts with SQLite's magic text.
std::string HeaderProblem(const std::string& file)
{
    static constexpr char kMagic[16] = "SQLite format 3";
    char head[sizeof kMagic] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
    {
        return "it cannot be read";
    }
    in.read(head, sizeof head);
    const auto got = static_cast<size_t>(in.gcount());
    return got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0) ? ""
                                                                                           : "it is not a database";
}

bool Exists(const std::string& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves the file and its journals to the first free "<path>.corrupt-<n>"; empty on success, else why not.
std::string MoveAside(const std::string& path, std::string& movedTo)
{
    static const char* const kSidecars[] = {"-wal", "-shm", "-journal"};
    for (int n = 1; n < 100000; ++n)
    {
        const std::string target = fmt::format("{}.corrupt-{}", path, n);
        bool taken = Exists(target);
        for (const char* side : kSidecars)
        {
            taken = taken || Exists(target + side);
        }
        if (taken)
        {
            continue;
        }
        std::error_code ec;
        fs::rename(path, target, ec);
        // A journal left behind would be replayed into the fresh file and damage it, so failing to move one
        // fails the whole open.
        for (const char* side : kSidecars)
        {
            if (!ec && Exists(path + side))
            {
                fs::rename(path + side, target + side, ec);
            }
        }
        if (ec)
        {
            return ec.message();
        }
        movedTo = target;
        return {};
    }
    return "no free name to move it to";
}

} // namespace

StoreOpenResult OpenSqliteStore(const std::string& path)
{
    StoreOpenResult result;
    if (path.empty())
    {
        result.message = "the store path is empty";
        return result;
    }
    std::error_code ec;
    // SQLite reads names starting "file:" as URIs and ":memory:" as no file at all; an absolute path is always
    // the plain file the user named.
    const fs::path file = fs::absolute(path, ec);
    if (!ec)
    {
        fs::create_directories(file.parent_path(), ec);
    }
    if (ec)
    {
        result.message = fmt::format("{}: cannot make its folder: {}", path, ec.message());
        return result;
    }
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
    {
        result.message = fmt::format("{}: is not a regular file", path);
        return result;
    }

    // Bytes that are no database at all are moved aside before SQLite opens them: closing such a file would
    // delete a journal beside it, and with it what is left to inspect.
    Attempt opened;
    if (fs::exists(status) && !(opened.error = HeaderProblem(file.string())).empty())
    {
        opened.fileAtFault = true;
    }
    else
    {
        opened = TryOpen(file.string());
    }
    if (!opened.store && opened.fileAtFault && fs::exists(status))
    {
        std::string movedTo;
        const std::string moveError = MoveAside(file.string(), movedTo);
        if (!moveError.empty())
        {
            result.message = fmt::format("{}: the store is unreadable or corrupt ({}) and cannot be moved aside: {}",
                                         path, opened.error, moveError);
            return result;
        }
        Attempt fresh = TryOpen(file.string());
        if (!fresh.store)
        {
            result.message = fmt::format("{}: the store was unreadable or corrupt ({}); moved it to {} but cannot "
                                         "start a fresh one: {}",
                                         path, opened.error, movedTo, fresh.error);
            return result;
        }
        result.message = fmt::format("{}: the store was unreadable or corrupt ({}); moved it to {} and started a "
                                     "fresh store",
                                     path, opened.error, movedTo);
        result.store = std::move(fresh.store);
        return result;
    }
    if (!opened.store)
    {
        result.message = fmt::format("{}: cannot open the store: {}", path, opened.error);
        return result;
    }
    if (opened.skipped > 0)
    {
        result.message = fmt::format("{}: skipped {} stored value(s) that cannot be read (\"{}\"{}); their readers "
                                     "get their defaults",
                                     path, opened.skipped, fmt::join(opened.skippedKeys, "\", \""),
                                     opened.skipped > opened.skippedKeys.size() ? ", ..." : "");
    }
    result.store = std::move(opened.store);
    return result;
}

std::string DefaultStorePath()
{
    // Relative values of these variables are to be ignored, as the XDG base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
    {
        base = xdg;
    }
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    {
        base = std::string(home) + "/.local/share";
    }
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    {
        base = std::string(pw->pw_dir) + "/.local/share";
    }
    else
    {
        base = ".";
    }
    return base + "/oxygen-run/progress.db";
}

} // namespace platform
