// The saved-progress store over one SQLite file. SQLite stays inside this file: the game sees only store.h.

#include "platform/store/sqlite_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iterator>
#include <limits>
#include <pwd.h>
#include <span>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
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

// The OS error behind an I/O failure says what SQLite's "disk I/O error" does not (a full disk, a permission).
std::string OsDetail(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    const int os = db ? sqlite3_system_errno(db) : 0;
    const bool io = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL;
    return os != 0 && io ? fmt::format(" ({})", std::strerror(os)) : std::string();
}

std::string Describe(sqlite3* db, int rc) { return sqlite3_errstr(rc) + OsDetail(db, rc); }

// The prepared statements of an open store, made once so that a save costs one step.
struct Statements
{
    Statement upsert;
    Statement erase;
    Statement begin;
    Statement commit;
    Statement rollback;
};

class SqliteStore final : public KeyValueStore
{
public:
    SqliteStore(Db db, Statements statements, Cache cache)
        : _db(std::move(db)), _s(std::move(statements)), _name(sqlite3_db_filename(_db.get(), "main"))
    {
        _cache = std::move(cache);
    }

protected:
    std::string Persist(bool eraseAll, std::span<const StoreWrite> writes) override
    {
        const size_t statements = writes.size() + (eraseAll ? 1 : 0);
        if (statements == 0)
        {
            return {};
        }
        // A single statement is a transaction of its own: the common save costs one step and one commit.
        const bool group = statements > 1;
        int rc = group ? Step(_s.begin.get()) : SQLITE_DONE;
        if (rc == SQLITE_DONE && eraseAll)
        {
            rc = Step(_s.erase.get());
        }
        for (size_t i = 0; i < writes.size() && rc == SQLITE_DONE; ++i)
        {
            rc = Upsert(writes[i]);
        }
        if (rc == SQLITE_DONE && group)
        {
            rc = Step(_s.commit.get());
        }
        if (rc == SQLITE_DONE)
        {
            return {};
        }
        std::string cause = Describe(_db.get(), rc);
        // A failed statement or COMMIT can leave the group open; none of it may reach the file later.
        if (!sqlite3_get_autocommit(_db.get()))
        {
            Step(_s.rollback.get());
        }
        return cause;
    }

    std::string_view Name() const override { return _name; }

private:
    static int Step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    }

    int Upsert(const StoreWrite& w)
    {
        sqlite3_stmt* s = _s.upsert.get();
        const StoreValue& value = *w.value;
        // SQLITE_STATIC is safe: both texts outlive the step below, and nothing reads the bindings after it.
        sqlite3_bind_text64(s, 1, TextOf(w.key), w.key.size(), SQLITE_STATIC, SQLITE_UTF8);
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
        return Step(s);
    }

    // Declared first so that it closes last, after its statements are finalized.
    Db _db;
    Statements _s;
    std::string _name;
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

// Only what the file holds can make it no store: bytes that are no database, damage, or another program's
// tables. Everything else (a full disk, an I/O error, a permission, a lock, memory) says nothing about the file,
// which must then be left exactly as it is.
Attempt Fail(sqlite3* db, int rc, std::string what = {})
{
    Attempt a;
    const int primary = rc & 0xff;
    a.fileAtFault = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    if (rc == SQLITE_READONLY_DIRECTORY)
    {
        // SQLite's own words ("attempt to write a readonly database") blame the file.
        what = "its folder cannot be written, so no journal can be made beside it";
    }
    a.error =
        !what.empty() ? std::move(what) : std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + OsDetail(db, rc);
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
    sqlite3_extended_result_codes(raw, 1);
    // Until the file is known to be ours, closing must not fold the journal beside it into it: a file moved aside
    // or left alone is then exactly the one found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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

    Statements st;
    const std::pair<Statement*, const char*> sql[] = {
        {&st.upsert, "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&st.erase, "DELETE FROM progress"},
        {&st.begin, "BEGIN IMMEDIATE"},
        {&st.commit, "COMMIT"},
        {&st.rollback, "ROLLBACK"},
    };
    for (const auto& [statement, text] : sql)
    {
        *statement = Prepare(raw, text, rc);
        if (rc != SQLITE_OK)
        {
            return Fail(raw, rc);
        }
    }
    Statement all = Prepare(raw, "SELECT key, kind, value FROM progress", rc);
    if (rc != SQLITE_OK)
    {
        return Fail(raw, rc);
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
    // Ours from here on: the last close folds the journal in and removes it, as usual.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    a.store = std::make_unique<SqliteStore>(std::move(db), std::move(st), std::move(cache));
    return a;
}

// SQLite's URI form of a path: every byte that could read as URI syntax is escaped.
std::string FileUri(const std::string& file)
{
    std::string uri = "file:";
    for (const char c : file)
    {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '.' || c == '-' || c == '_')
        {
            uri += c;
        }
        else
        {
            uri += fmt::format("%{:02X}", u);
        }
    }
    return uri;
}

// Whether the file by itself, without the journal beside it, is a store. Opened immutable, SQLite reads the file
// alone, takes no lock and writes nothing, neither to it nor beside it.
bool StoreWithoutJournal(const std::string& file)
{
    sqlite3* raw = nullptr;
    const std::string uri = FileUri(file) + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Db db(raw);
    std::string check, problem;
    bool empty = false;
    return rc == SQLITE_OK && Run(raw, "PRAGMA quick_check", &check) == SQLITE_OK && check == "ok" &&
           CheckSchema(raw, problem, empty) == SQLITE_OK && problem.empty();
}

// Reads the head of an existing file. `unreadable` is why it cannot be read at all (a permission, an I/O error:
// nothing to do with what it holds); else the result is why it is plainly no database, or empty if it may be one:
// an empty file is a valid empty database, and anything else starts with SQLite's magic text.
std::string HeaderProblem(const std::string& file, std::string& unreadable)
{
    static constexpr char kMagic[16] = "SQLite format 3";
    char head[sizeof kMagic] = {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        unreadable = std::strerror(errno);
        return {};
    }
    size_t got = 0;
    while (got < sizeof head)
    {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            unreadable = std::strerror(errno);
            ::close(fd);
            return {};
        }
        if (n == 0)
        {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0) ? ""
                                                                                           : "it is not a database";
}

bool Exists(const std::string& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The files SQLite keeps beside a database. A journal left behind would be replayed into a fresh file.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Moves the file and the journals beside it to the first free "<path>.corrupt-<n>"; empty on success, else why
// not.
std::string MoveAside(const std::string& path, std::string& movedTo)
{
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
    const std::string name = file.string();
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
    {
        result.message = fmt::format("{}: is not a regular file", path);
        return result;
    }
    // What lies beside the file before SQLite sees it: a folder or device in a journal's place would fail every
    // open, and SQLite must not be asked to make sense of it.
    bool found[std::size(kSidecars)] = {};
    for (size_t i = 0; i < std::size(kSidecars); ++i)
    {
        const std::string side = name + kSidecars[i];
        found[i] = Exists(side);
        if (found[i] && !fs::is_regular_file(fs::status(side, ec)))
        {
            result.message = fmt::format(
                "{}: cannot open the store: {} is not a regular file; the store is left as it is", path, side);
            return result;
        }
    }

    // Bytes that are no database at all are moved aside before SQLite opens them: closing such a file would
    // delete a journal beside it, and with it what is left to inspect.
    Attempt opened;
    std::string unreadable;
    if (fs::exists(status) && !(opened.error = HeaderProblem(name, unreadable)).empty())
    {
        opened.fileAtFault = true;
    }
    else if (!unreadable.empty())
    {
        opened.error = "it cannot be read (" + unreadable + ")";
    }
    else
    {
        opened = TryOpen(name);
    }
    if (!opened.store)
    {
        // The journals the attempt made are its own, not part of what was found.
        for (size_t i = 0; i < std::size(kSidecars); ++i)
        {
            if (!found[i])
            {
                fs::remove(name + kSidecars[i], ec);
            }
        }
        // A sound file beside another database's journal (or a damaged one) reads as damaged through it; the file
        // is kept, and the journal with it, for whoever can tell them apart.
        if (opened.fileAtFault && found[0] && fs::exists(status) && StoreWithoutJournal(name))
        {
            opened.fileAtFault = false;
            opened.error = fmt::format("the journal beside it ({}-wal) belongs to another database or is damaged "
                                       "({})",
                                       name, opened.error);
        }
    }
    if (!opened.store && opened.fileAtFault && fs::exists(status))
    {
        std::string movedTo;
        const std::string moveError = MoveAside(name, movedTo);
        if (!moveError.empty())
        {
            result.message = fmt::format("{}: the store is unreadable or corrupt ({}) and cannot be moved aside: {}",
                                         path, opened.error, moveError);
            return result;
        }
        Attempt fresh = TryOpen(name);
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
        result.message = fmt::format("{}: cannot open the store: {}; the store is left as it is", path, opened.error);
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
