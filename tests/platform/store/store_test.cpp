/*
 * Tests the key-value store kept in an SQLite file: what survives a restart, a failed write, a
 * full disk or a killed process, and what opening does with a file it cannot use. Most tests open
 * a store in a temporary folder, write, close it by destroying it, and open it again to see what
 * reached the file. Closing comes first because a value can be seen in memory without having been
 * saved. A file whose content is bad is moved aside and replaced by a new store, while a good file
 * that cannot be used because of its surroundings is refused and left untouched.
 */
#include "platform/store/sqlite_store.h"

#include <bit>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace
{

// Reads every byte, white space and line ends included. A missing or unreadable file gives an
// empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any old content. The temporary stream closes at the end of the statement, so the bytes
// are in the file before the next line runs.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

/// Runs SQL on the file behind the store's back, as another program (or a damaged disk) would.
void Sql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Opens the file read-only so that the check cannot create it. SQLite answers a single row, "ok",
// for a sound file; otherwise the first problem found is returned, or "cannot open" if no row
// could be had.
std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    {
        // Copied at once, because the text belongs to the statement and goes away when that is
        // finalized.
        result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    // Both calls accept null, so this also cleans up when opening or preparing failed. SQLite can
    // hand out a connection even when the open fails, and that has to be closed too.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

class SqliteStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so `pattern` has to be writable and
        // holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/progress.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Opens the store at `at` (default: `path`), expecting a clean open.
    std::unique_ptr<KeyValueStore> Open(const std::string& at = {})
    {
        StoreOpenResult r = OpenSqliteStore(at.empty() ? path : at);
        // An empty message stands for an open with nothing to report. Tests that expect a moved
        // file or skipped rows call OpenSqliteStore themselves.
        EXPECT_EQ(r.message, "");
        EXPECT_NE(r.store, nullptr);
        return std::move(r.store);
    }

    std::string dir;
    // Nothing exists here until a test opens or writes it. Tests may point this somewhere else
    // before they call Open.
    std::string path;
};

TEST_F(SqliteStoreTest, FirstStartReadsEveryDefaultAndMakesTheFolders)
{
    path = dir + "/a/b/progress.db";
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(store->All().empty());
    // A missing key gives the caller's default, or 0 or an empty string if none is named, and
    // asking for it does not create it.
    EXPECT_EQ(store->GetInt("SceneIndex", 1), 1);
    EXPECT_EQ(store->GetInt("appQuit"), 0);
    EXPECT_EQ(store->GetFloat("Currency"), 0.0f);
    EXPECT_EQ(store->GetFloat("BaseOxygen", 14), 14.0f);
    EXPECT_EQ(store->GetString("LevelEndWallHealths", "1,2,3,4,5,6,7,8,9,10"), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(store->GetString("nothing"), "");
    EXPECT_EQ(store->WriteError(), "");
}

TEST_F(SqliteStoreTest, CaseDistinctKeysAndKindMismatchesSurviveARestart)
{
    {
        // The inner block closes the store at its end, so the second Open reads from the file.
        auto store = Open();
        store->SetFloat("Fuel", 3.5f);
        store->SetFloat("fuel", 7.25f);
        store->SetInt("SceneIndex", 4);
        store->SetInt("Changed", 9);
        store->SetFloat("Changed", 1.5f); // the later kind wins outright
    }
    auto store = Open();
    EXPECT_EQ(store->GetFloat("Fuel"), 3.5f);
    EXPECT_EQ(store->GetFloat("fuel"), 7.25f);
    // A third spelling matches neither of the two stored keys.
    EXPECT_EQ(store->GetFloat("FUEL", -1), -1.0f);
    // Numbers are not converted between kinds: the stored int 4 read as a float gives the default
    // 2, not 4.0.
    EXPECT_EQ(store->GetFloat("SceneIndex", 2), 2.0f);
    EXPECT_EQ(store->GetString("SceneIndex", "d"), "d");
    EXPECT_EQ(store->GetInt("SceneIndex", 1), 4);
    EXPECT_EQ(store->GetInt("Changed", -3), -3);
    EXPECT_EQ(store->GetFloat("Changed"), 1.5f);
}

TEST_F(SqliteStoreTest, ValuesRoundTripBitForBitAcrossARestart)
{
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN};
    const std::vector<float> floats = {0.1f,         -0.0f,       FLT_MIN,  FLT_MAX,  -FLT_MAX,
                                       FLT_TRUE_MIN, 1.0f / 3.0f, INFINITY, -INFINITY};
    // The length is given for the string with a zero byte in it, since the plain constructor would
    // stop at that byte and test only "a".
    const std::vector<std::string> strings = {"", "1,2,3", "naïve ☃", std::string("a\0b", 3),
                                              "'); DROP TABLE progress; --"};
    {
        auto store = Open();
        for (size_t i = 0; i < ints.size(); ++i)
        {
            store->SetInt("int" + std::to_string(i), ints[i]);
        }
        for (size_t i = 0; i < floats.size(); ++i)
        {
            store->SetFloat("float" + std::to_string(i), floats[i]);
        }
        for (size_t i = 0; i < strings.size(); ++i)
        {
            // Keys come from data too: quotes and odd bytes must be stored as given, never read as SQL.
            store->SetString(strings[i] + "key" + std::to_string(i), strings[i]);
        }
    }
    auto store = Open();
    for (size_t i = 0; i < ints.size(); ++i)
    {
        EXPECT_EQ(store->GetInt("int" + std::to_string(i), 42), ints[i]);
    }
    for (size_t i = 0; i < floats.size(); ++i)
    {
        SCOPED_TRACE(floats[i]);
        // Compared as bits because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison. A float fits exactly into the double that SQLite stores, so no bit may
        // change.
        EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("float" + std::to_string(i), 42)),
                  std::bit_cast<uint32_t>(floats[i]));
    }
    for (size_t i = 0; i < strings.size(); ++i)
    {
        EXPECT_EQ(store->GetString(strings[i] + "key" + std::to_string(i), "absent"), strings[i]);
    }
    // 5 ints, 9 floats and 5 strings make 19 entries. Fewer would mean that two keys ran together,
    // more that one was split or made up.
    EXPECT_EQ(store->All().size(), ints.size() + floats.size() + strings.size());
}

TEST_F(SqliteStoreTest, NanIsNotKeptAcrossARestart)
{
    // SQLite has no NaN: it would store NULL. The reader then gets its default rather than a value that poisons
    // every sum it enters.
    {
        auto store = Open();
        store->SetFloat("Currency", NAN);
    }
    // Not opened through Open, which would also demand an empty message; only the value matters
    // here.
    StoreOpenResult r = OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    EXPECT_EQ(r.store->GetFloat("Currency", 5), 5.0f);
}

TEST_F(SqliteStoreTest, ChildProcessWritesSurviveItsExit)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        StoreOpenResult r = OpenSqliteStore(path);
        if (!r.store)
        {
            _exit(2);
        }
        r.store->SetInt("SceneIndex", 3);
        r.store->SetFloat("Dna", 12.5f);
        // Closed by hand, since _exit runs no destructors.
        r.store.reset();
        // _exit and not a return: the child is a copy of the test program, and returning would let
        // it run the remaining tests and delete the folder its parent still uses.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Status 2 would mean that the child could not open the store at all.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto store = Open();
    EXPECT_EQ(store->GetInt("SceneIndex", 1), 3);
    EXPECT_EQ(store->GetFloat("Dna"), 12.5f);
}

TEST_F(SqliteStoreTest, EraseAllLeavesNothingAfterARestartButLaterWritesStay)
{
    {
        auto store = Open();
        store->SetInt("FirstDomeTutorial", 2);
        store->SetInt("BossKilled7", 1);
        store->SetFloat("Currency", 500);
        store->DeleteAll();
        // The values in memory go at once, not only the rows in the file.
        EXPECT_TRUE(store->All().empty());
    }
    {
        auto store = Open();
        EXPECT_TRUE(store->All().empty());
        EXPECT_EQ(store->GetInt("FirstDomeTutorial"), 0);
        store->SetInt("SceneIndex", 1);
    }
    auto store = Open();
    ASSERT_EQ(store->All().size(), 1u);
    EXPECT_EQ(store->GetInt("SceneIndex", 0), 1);
}

TEST_F(SqliteStoreTest, AnUnusableFileIsMovedAsideAndAFreshStoreBegins)
{
    struct Case
    {
        const char* why;
        std::function<void(const std::string&)> make;
    };
    // All of these are files whose content cannot serve as a store, from no database at all to a
    // table of the right shape with broken pages. Each must end the same way.
    const Case cases[] = {
        {"garbage bytes", [](const std::string& p) { WriteFile(p, std::string(5000, 'x')); }},
        {"another program's database", [](const std::string& p) { Sql(p, "CREATE TABLE scores(name, points);"); }},
        {"another program's database kept in WAL mode",
         [](const std::string& p) { Sql(p, "PRAGMA journal_mode=WAL; CREATE TABLE scores(name, points);"); }},
        {"a progress table of another shape",
         [](const std::string& p) { Sql(p, "CREATE TABLE progress(id INTEGER PRIMARY KEY, blob);"); }},
        {"a progress table whose key is not unique",
         [](const std::string& p) { Sql(p, "CREATE TABLE progress(key TEXT, kind TEXT, value);"); }},
        {"damaged pages that fail the integrity check",
         [](const std::string& p)
         {
             // The table has the shape the store wants, so only the damage can give it away. 3000
             // rows of 80 hex digits spread it over many pages.
             Sql(p, "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                    "INSERT INTO progress SELECT 'k' || i, 'string', hex(randomblob(40)) FROM n;");
             // Opening for both reading and writing keeps the existing content; an output stream
             // alone would empty the file.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // With SQLite's default pages of 4096 bytes this lands 100 bytes into the sixth page,
             // and 2000 bytes of junk stay within it. The first page, with the header and the
             // schema, is intact, so the file still opens and its table still looks right.
             f.seekp(4096 * 5 + 100);
             const std::string junk(2000, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        // Read after `make` has closed its connection, so this is the complete file that the moved
        // one has to match.
        const std::string original = ReadFile(path);
        // A name already taken by an earlier mishap is kept, and the next free number used.
        WriteFile(path + ".corrupt-1", "older");

        StoreOpenResult r = OpenSqliteStore(path);
        ASSERT_TRUE(r.store);
        EXPECT_NE(r.message.find("unreadable or corrupt"), std::string::npos) << r.message;
        // Number 1 is taken by the file written above, so the search for a free name has to end at
        // 2.
        EXPECT_NE(r.message.find(path + ".corrupt-2"), std::string::npos) << r.message;
        EXPECT_EQ(ReadFile(path + ".corrupt-1"), "older");
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(ReadFile(path + ".corrupt-2") == original) << "the moved file is not the old one, unchanged";
        // Looking into a database in WAL mode can create these side files, and that must not leave
        // any next to the moved one.
        for (const char* side : {"-wal", "-shm"})
        {
            EXPECT_FALSE(fs::exists(path + ".corrupt-2" + side)) << "the check left its own " << side << " behind";
        }
        EXPECT_TRUE(r.store->All().empty());
        r.store->SetInt("SceneIndex", 2);
        r.store.reset();

        // Open demands an empty message, so the new store must be a sound one and the files set
        // aside earlier must not be reported again.
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("SceneIndex", 1), 2);
    }
}

TEST_F(SqliteStoreTest, GarbageJournalIsMovedWithItsFile)
{
    WriteFile(path, std::string(5000, 'x'));
    WriteFile(path + "-wal", "not a journal");
    StoreOpenResult r = OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    // Left in place, the old journal would be replayed into the fresh file.
    EXPECT_EQ(ReadFile(path + ".corrupt-1-wal"), "not a journal");
    // The new store has to work and keep its value with the old journal out of the way.
    r.store->SetInt("SceneIndex", 2);
    r.store.reset();
    EXPECT_EQ(Open()->GetInt("SceneIndex"), 2);
}

TEST_F(SqliteStoreTest, UnreadableRowsGiveTheirDefaultsAndTheRestLoads)
{
    {
        auto store = Open();
        store->SetInt("SceneIndex", 5);
    }
    // Goes round the store's setters, which could not write such rows. Each row but the last
    // breaks one rule.
    Sql(path, "INSERT INTO progress VALUES"
              "('TextInInt', 'int', 'seven'),"  // an int row holding text
              "('Huge', 'int', 4294967296),"    // past 32 bits
              "('BadKind', 'double', 1.5),"     // a kind outside the three
              "('FarFloat', 'float', 1e300),"   // past the float range
              "('NullFloat', 'float', NULL),"   // no value at all
              "('NumberString', 'string', 12)," // a string row holding a number
              "(x'00ff', 'int', 1),"            // a key that is not text
              "('WholeFloat', 'float', 3);");   // a whole number is still a float: kept
    StoreOpenResult r = OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    // Seven of the eight planted rows are dropped. Single bad rows do not make the file corrupt,
    // so it stays in place and is not moved aside.
    EXPECT_NE(r.message.find("skipped 7"), std::string::npos) << r.message;
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    const KeyValueStore& store = *r.store;
    EXPECT_EQ(store.GetInt("SceneIndex", 1), 5);
    EXPECT_EQ(store.GetInt("TextInInt", -1), -1);
    // The number is 2 to the power of 32. Cut down to an int it would read as 0, so getting -1
    // shows that it was refused and not wrapped.
    EXPECT_EQ(store.GetInt("Huge", -1), -1);
    EXPECT_EQ(store.GetFloat("BadKind", -1), -1.0f);
    EXPECT_EQ(store.GetFloat("FarFloat", -1), -1.0f);
    EXPECT_EQ(store.GetFloat("NullFloat", -1), -1.0f);
    EXPECT_EQ(store.GetString("NumberString", "d"), "d");
    EXPECT_EQ(store.GetFloat("WholeFloat"), 3.0f);
    // What is left is "SceneIndex" and "WholeFloat".
    EXPECT_EQ(store.All().size(), 2u);
}

TEST_F(SqliteStoreTest, AWriteThatCannotBeCommittedIsReported)
{
    auto store = Open();
    store->SetInt("SceneIndex", 2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock and holds it without changing anything, so the store can still be
    // read but its next write is turned away.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("SceneIndex", 3);
    EXPECT_NE(store->WriteError().find("cannot save \"SceneIndex\""), std::string::npos) << store->WriteError();
    EXPECT_EQ(store->GetInt("SceneIndex"), 3); // this run still sees it
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.reset();
    // The file keeps the value from before. The failed write is not tried again on closing,
    // although the lock is free by then.
    EXPECT_EQ(Open()->GetInt("SceneIndex"), 2);
}

TEST_F(SqliteStoreTest, AGroupRefusedHalfwayLeavesNothingOfItInTheFile)
{
    // The temporary store closes at the end of this statement, before the trigger is added through
    // another connection.
    Open()->SetInt("SceneIndex", 2);
    // Storage that refuses the second write of the group, as a failing disk might.
    Sql(path, "CREATE TRIGGER refuse BEFORE INSERT ON progress WHEN NEW.key = 'IncSpeedLevel' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    {
        auto store = Open();
        ASSERT_TRUE(store);
        {
            // The group ends when this object goes out of scope, so the counts are checked after
            // the block.
            StoreTransaction purchase(*store);
            store->SetFloat("Currency", 400);
            store->SetInt("IncSpeedLevel", 1);
            store->SetFloat("IncSpeedCost", 160);
        }
        // Only one insert was refused, but all three keys are lost to the file and all three are
        // counted. RAISE(ABORT) undoes just its own statement and leaves the transaction open, so
        // undoing "Currency" is up to the store.
        EXPECT_EQ(store->FailedWrites(), 3);
        EXPECT_NE(store->WriteError().find("cannot save"), std::string::npos) << store->WriteError();
        EXPECT_EQ(store->GetFloat("Currency"), 400.0f) << "this run still sees the purchase it made";
        store->SetInt("SceneIndex", 3);
        EXPECT_EQ(store->FailedWrites(), 3) << "the refused group is over: the next save goes through";
    }
    auto store = Open();
    EXPECT_EQ(store->GetFloat("Currency", -1), -1.0f) << "the money went to the file without its level";
    EXPECT_EQ(store->GetFloat("IncSpeedCost", -1), -1.0f);
    // Saved after the refused group, which shows that no half-finished transaction was left open
    // to swallow it.
    EXPECT_EQ(store->GetInt("SceneIndex"), 3);
}

/// Every entry of the folder with its bytes ("<folder>" for a folder): what "left as it is" is checked against.
std::map<std::string, std::string> FolderState(const std::string& dir)
{
    std::map<std::string, std::string> state;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
    {
        // Looks one level deep. A folder has no bytes to compare, so only its presence is
        // recorded.
        state[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadFile(e.path().string());
    }
    return state;
}

/// A valid store at `path` holding a scene index and some money, closed.
void MakeStore(const std::string& path)
{
    StoreOpenResult r = OpenSqliteStore(path);
    ASSERT_TRUE(r.store) << r.message;
    // Later tests look for these two values, 4 and 250, to prove that nothing was lost.
    r.store->SetInt("SceneIndex", 4);
    r.store->SetFloat("Currency", 250);
}

/// Plants beside `path` the journal of another database, with its pages in it.
void PlantForeignJournal(const std::string& path)
{
    const std::string other = path + ".other";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE scores(name, points);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closing the last connection normally copies the journal into the database and deletes it.
    // This switches that off.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO scores VALUES('ace', 12)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Taken while the connection is still open, with the inserted row's pages in it.
    const std::string journal = ReadFile(other + "-wal");
    sqlite3_close(db);
    ASSERT_FALSE(journal.empty());
    WriteFile(path + "-wal", journal);
    // The other database goes away again, so the folder holds just the store and the planted
    // journal. Removing a file that is not there is no error.
    for (const char* side : {"", "-wal", "-shm"})
    {
        fs::remove(other + side);
    }
}

TEST_F(SqliteStoreTest, AStoreThatOnlyItsSurroundingsSpoilIsLeftAsItIs)
{
    struct Case
    {
        const char* why;
        std::function<void(const std::string&)> plant;
        const char* reason;
    };
    // In each case the database file itself is good and only something next to it is in the way.
    // Moving it aside as corrupt would cost the player the progress in it.
    const Case cases[] = {
        {"a folder where its journal goes", [](const std::string& p) { fs::create_directory(p + "-wal"); },
         "-wal is not a regular file"},
        {"a folder where its shared-memory index goes", [](const std::string& p) { fs::create_directory(p + "-shm"); },
         "-shm is not a regular file"},
        {"another database's journal beside it", PlantForeignJournal, "belongs to another database or is damaged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir);
        fs::create_directories(dir);
        MakeStore(path);
        c.plant(path);
        // Taken after planting, so the planted thing too has to be left alone.
        const auto before = FolderState(dir);

        StoreOpenResult r = OpenSqliteStore(path);
        EXPECT_FALSE(r.store) << "a store opened over that would save into the wrong place or not at all";
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("left as it is"), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(FolderState(dir) == before) << "the store, its journal or the folder changed";

        // Once whatever spoilt it is gone, the progress is all there.
        for (const char* side : {"-wal", "-shm"})
        {
            // remove_all because the obstacle is a folder in some cases and a file in others, and
            // may not be there.
            fs::remove_all(path + side);
        }
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("SceneIndex"), 4);
        EXPECT_EQ(store->GetFloat("Currency"), 250.0f);
    }
}

/// Opens `path` in a child process as a user without privileges (root reads and writes whatever the modes say).
/// The message, and whether a store opened; nullopt when no such user can be had here.
std::optional<std::pair<std::string, bool>> OpenUnprivileged(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // The groups go first and the user last, because a process that has given up root may no
        // longer change its groups. If the test does not run as root, the child keeps the user it
        // has.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        {
            _exit(3);
        }
        StoreOpenResult r = OpenSqliteStore(path);
        const ssize_t written = write(fds[1], r.message.data(), r.message.size());
        // The exit status carries the answer: 0 for no store and 1 for a store. 3 and 4 mean that
        // the attempt itself failed, and the parent turns them into nullopt.
        _exit(written < 0 ? 4 : r.store ? 1 : 0);
    }
    // As long as the parent holds the writing end too, the read loop below would never see the end
    // of the data.
    close(fds[1]);
    std::string message;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    {
        message.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading. The other way round, a message too long for the pipe would
    // leave the child stuck writing and the parent stuck waiting.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
    {
        return std::nullopt;
    }
    return std::make_pair(message, WEXITSTATUS(status) == 1);
}

TEST_F(SqliteStoreTest, AStoreTheGameMayNotReadOrWriteIsLeftAsItIs)
{
    struct Case
    {
        const char* why;
        fs::perms file;
        fs::perms folder;
        const char* reason;
    };
    using P = fs::perms;
    // mkdtemp makes a folder that only its owner may enter. It has to be opened up, or the other
    // user would fail at the folder in every case and not at the file.
    const P all = P::owner_all | P::group_all | P::others_all;
    const P readWrite =
        P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read | P::others_write;
    const P readOnly = P::owner_read | P::group_read | P::others_read;
    // The last folder keeps its execute bits so that the file in it can still be reached; only
    // creating new files there is forbidden.
    const Case cases[] = {
        {"mode 000", P::none, all, "cannot be read (Permission denied)"},
        {"a read-only file", readOnly, all, "cannot be written"},
        {"a read-only folder, where no journal can be made", readWrite,
         readOnly | P::owner_exec | P::group_exec | P::others_exec, "its folder cannot be written"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The case before may have left the folder read-only, and the old file has to be removed
        // and a new one made in it.
        fs::permissions(dir, all);
        fs::remove_all(path);
        MakeStore(path);
        fs::permissions(path, c.file);
        fs::permissions(dir, c.folder);
        const auto before = FolderState(dir);

        const auto opened = OpenUnprivileged(path);
        // Done before anything can leave the test, since TearDown must be able to empty the
        // folder.
        fs::permissions(dir, all);
        if (!opened)
        {
            GTEST_SKIP() << "no unprivileged user to open the store as: the permission cases cannot run here";
        }
        EXPECT_FALSE(opened->second) << "a store that cannot save must not pretend to";
        EXPECT_NE(opened->first.find(c.reason), std::string::npos) << opened->first;
        EXPECT_NE(opened->first.find("left as it is"), std::string::npos) << opened->first;
        EXPECT_TRUE(FolderState(dir) == before) << "the store or the folder changed";

        // Given its rights back, the same file opens cleanly with its values, so the refusal did
        // no harm.
        fs::permissions(path, readWrite);
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("SceneIndex"), 4);
    }
}

/// A small tmpfs mounted over a folder for one test (root with mount rights only), unmounted when it ends.
struct SmallDisk
{
    // A failed mount is kept in `error` and not thrown, so that the test can skip. The text is
    // taken straight away, because later calls may change errno.
    explicit SmallDisk(const std::string& at) : path(at)
    {
        fs::create_directories(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") != 0)
        {
            error = std::strerror(errno);
        }
    }
    ~SmallDisk()
    {
        // Without a mount of its own there is nothing here to undo.
        if (error.empty())
        {
            // The lazy form takes the mount out of the tree even if something on it is still in
            // use, so the folder can be removed.
            umount2(path.c_str(), MNT_DETACH);
        }
    }
    /// Fills what is left of the disk with one file.
    void Fill() const
    {
        std::ofstream ballast(path + "/ballast", std::ios::binary | std::ios::app);
        const std::string block(4096, 'b');
        // Each block is flushed so that it reaches the disk and not just the stream's buffer. The
        // first one that does not fit puts the stream in a failed state, and that ends the loop.
        while (ballast.write(block.data(), static_cast<std::streamsize>(block.size())) && ballast.flush())
        {
        }
    }
    void Free() const { fs::remove(path + "/ballast"); }

    std::string path;
    std::string error;
};

TEST_F(SqliteStoreTest, AValidStoreOnAFullDiskIsLeftAsItIsAndItsSavesFailWhole)
{
    // Local to the test body, so it is unmounted before TearDown deletes the folder around it.
    SmallDisk disk(dir + "/disk");
    if (!disk.error.empty())
    {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.error << "): the full-disk case needs one";
    }
    path = disk.path + "/progress.db";
    MakeStore(path);
    disk.Fill();
    // Includes the ballast file, so the comparison below would also notice a new file or one that
    // grew.
    const auto before = FolderState(disk.path);

    StoreOpenResult r = OpenSqliteStore(path);
    // A lack of space says nothing about the file, so it must not be treated as corrupt.
    EXPECT_FALSE(r.store);
    EXPECT_NE(r.message.find("No space left on device"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("left as it is"), std::string::npos) << r.message;
    EXPECT_TRUE(FolderState(disk.path) == before) << "a valid store was moved or changed for want of space";

    // Space returns: the progress is still there. Then the disk fills up during the run.
    disk.Free();
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("SceneIndex"), 4);
    disk.Fill();
    {
        StoreTransaction big(*store);
        for (int i = 0; i < 8; ++i)
        {
            // Eight strings of 8000 bytes come to 64000, far more than the full disk can take, so
            // the group cannot be committed.
            store->SetString("Note" + std::to_string(i), std::string(8000, static_cast<char>('a' + i)));
        }
        store->SetFloat("Currency", 100);
    }
    // The 8 notes and "Currency": the whole group counts as failed, whichever write ran out of
    // space.
    EXPECT_EQ(store->FailedWrites(), 9);
    EXPECT_EQ(store->GetFloat("Currency"), 100.0f);
    disk.Free();
    store->SetInt("SceneIndex", 5);
    EXPECT_EQ(store->FailedWrites(), 9) << "with space back, saves go through again";
    store.reset();
    // Checked with the store closed: running out of space in the middle of a write must not have
    // damaged the file either.
    EXPECT_EQ(IntegrityCheck(path), "ok");
    store = Open();
    EXPECT_EQ(store->GetInt("SceneIndex"), 5);
    EXPECT_EQ(store->GetFloat("Currency"), 250.0f) << "none of the group that did not fit reached the file";
    EXPECT_EQ(store->GetString("Note0", "none"), "none");
}

TEST_F(SqliteStoreTest, PathsAreTakenAsPlainFileNames)
{
    // SQLite gives "file:" names and ":memory:" their own meanings; a path from the command line must not.
    const fs::path cwd = fs::current_path();
    // The names are relative, so the working folder has to be the test's own for the files to end
    // up there.
    fs::current_path(dir);
    for (const char* name : {":memory:", "file:saved.db?mode=memory"})
    {
        SCOPED_TRACE(name);
        auto store = Open(name);
        ASSERT_TRUE(store);
        store->SetInt("SceneIndex", 6);
        store.reset();
        // A file with exactly this name must exist; if SQLite had read a meaning into it, the
        // store would have lived in memory alone.
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + name));
        store = Open(name);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("SceneIndex"), 6);
    }
    // Moved back before TearDown deletes the folder.
    fs::current_path(cwd);

    // Here `path` itself becomes a folder, so there is no file to open or to move aside.
    fs::create_directories(path);
    StoreOpenResult r = OpenSqliteStore(path);
    EXPECT_FALSE(r.store);
    EXPECT_NE(r.message.find("not a regular file"), std::string::npos) << r.message;
    EXPECT_FALSE(OpenSqliteStore("").store);
}

/// Kills a child process if the test leaves early, so no writer outlives it.
struct ChildGuard
{
    pid_t pid;
    ~ChildGuard()
    {
        // Zero switches the guard off. That holds in the child, where fork returned 0, and in the
        // parent once it has waited for the child itself.
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST_F(SqliteStoreTest, EveryReportedWriteSurvivesTheWriterBeingKilled)
{
    // Kill points spread so that some land mid-commit and one lands past a WAL checkpoint.
    for (int killAfter : {1, 96, 97, 1500})
    {
        SCOPED_TRACE(killAfter);
        fs::remove_all(dir);
        fs::create_directories(dir);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ChildGuard child{fork()};
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0)
        {
            close(fds[0]);
            StoreOpenResult r = OpenSqliteStore(path);
            for (int i = 0; r.store; ++i)
            {
                // Odd steps are one transaction of three keys, even ones three commits of one key each.
                std::optional<StoreTransaction> group;
                if (i % 2 == 1)
                {
                    group.emplace(*r.store);
                }
                r.store->SetInt("n" + std::to_string(i), i);
                r.store->SetFloat("f" + std::to_string(i), static_cast<float>(i) * 0.5f + 0.25f);
                r.store->SetInt("Last", i);
                // Ends the transaction and so commits it, and must come before the report: a
                // number in the pipe is a promise that the step is in the file.
                group.reset();
                // A number this small goes into a pipe whole or not at all, so a kill cannot leave
                // half a report behind.
                if (write(fds[1], &i, sizeof i) != sizeof i)
                {
                    break;
                }
            }
            _exit(2);
        }
        // Needed so that the draining loop further down ends once the child is dead.
        close(fds[1]);
        int last = -1;
        int report = 0;
        while (last < killAfter && read(fds[0], &report, sizeof report) == sizeof report)
        {
            // Steps are reported without gaps, so `last` stands for all the steps up to it.
            ASSERT_EQ(report, last + 1);
            last = report;
        }
        ASSERT_EQ(last, killAfter) << "the writer stopped on its own";
        kill(child.pid, SIGKILL);
        // Reports sent before the kill landed are commits too.
        while (read(fds[0], &report, sizeof report) == sizeof report)
        {
            last = report;
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        // The child is already gone and its number may be given to another process, which the
        // guard must not kill.
        child.pid = 0;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        {
            auto store = Open();
            ASSERT_TRUE(store);
            for (int i = 0; i <= last; ++i)
            {
                ASSERT_EQ(store->GetInt("n" + std::to_string(i), -1), i);
                // Halves and quarters of this size are exact in a float, so the values can be
                // compared without a tolerance.
                ASSERT_EQ(store->GetFloat("f" + std::to_string(i), -1), static_cast<float>(i) * 0.5f + 0.25f);
            }
            const int stored = store->GetInt("Last", -1);
            // The kill can land between a commit and its report, so the file may be one step
            // ahead, but never behind.
            EXPECT_TRUE(stored == last || stored == last + 1) << stored << " vs " << last;
            // A transaction killed halfway leaves none of its keys.
            const int next = last + 1;
            // Holds for odd steps only. If the next step is even, say 98 after 97, its keys are
            // committed one by one, so "n98" may well be there while "Last" still says 97.
            if (next % 2 == 1 && stored == last)
            {
                EXPECT_EQ(store->GetInt("n" + std::to_string(next), -1), -1);
                EXPECT_EQ(store->GetFloat("f" + std::to_string(next), -1), -1.0f);
            }
            if (stored == next)
            {
                // "Last" is written after the other keys of its step, so if it is there they must
                // be too.
                EXPECT_EQ(store->GetInt("n" + std::to_string(next), -1), next);
            }
        }
        EXPECT_EQ(IntegrityCheck(path), "ok");
    }
}

TEST(DefaultStorePathTest, FollowsTheXdgDataHome)
{
    struct Case
    {
        const char* why;
        // nullopt removes the variable, while an empty string sets it to nothing; the two are
        // different states that must give the same path.
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::string home = "/home/tester";
    const Case cases[] = {
        {"an absolute data home is used", "/data/x", "/data/x/oxygen-run/progress.db"},
        {"unset falls back to the home folder", std::nullopt, home + "/.local/share/oxygen-run/progress.db"},
        {"empty counts as unset", "", home + "/.local/share/oxygen-run/progress.db"},
        {"a relative one is ignored", "rel/dir", home + "/.local/share/oxygen-run/progress.db"},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied now, since the pointers from getenv may not survive the setenv calls below.
    const std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        if (c.xdg)
        {
            setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        }
        else
        {
            unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(DefaultStorePath(), c.expected);
    }
    // Puts each variable back as it was, or removes it if it did not exist, so that later tests in
    // this process see their real environment.
    savedXdg ? setenv("XDG_DATA_HOME", savedXdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

} // namespace
