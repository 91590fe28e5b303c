// Runs the game executable the way testers and CI do, and reads what it prints and stores.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// What one run of the game left behind. exitCode stays -1 when the shell could not be started or
// was ended by a signal, and no test here expects that value.
struct GameRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Gives each test its own temporary directory and store path, so the runs within a test share
// saved progress and different tests do not. The game is driven from outside, through its
// arguments, its files, its printed text and its exit code.
class GameCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array. If it fails, the fatal assertion also keeps the test body from running.
        char pattern[] = "/tmp/game-cli-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        // No file is made here, so the first run of a test meets a store that does not exist yet.
        save = dir / "progress.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the game on the test's store (on none of its own when `ownStore` is false), with `env` (assignments
    /// that override the default drivers).
    GameRun Game(const std::string& args, bool ownStore = true, const std::string& env = "")
    {
        // popen carries only one stream back, so standard error goes to a file, which each run
        // overwrites. That also keeps messages out of the text searched for the JSON summary.
        const fs::path errFile = dir / "stderr.txt";
        // Leak checks stay off: a screenshot run opens Mesa's GL, which keeps a few bytes to the end.
        const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + env +
                                " '" + std::string(GAME_BINARY) + "' --assets '" + GAME_ASSETS_DIR + "' " +
                                (ownStore ? "--save '" + save.string() + "' " : std::string()) + args + " 2>'" +
                                errFile.string() + "'";
        GameRun r;
        // The command goes through a shell. Of two assignments to one variable the later wins,
        // which is how `env` overrides the default drivers. `args` is split and expanded by that
        // shell, so callers quote their own paths.
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
        {
            return r;
        }
        std::array<char, 4096> buf{};
        size_t n = 0;
        // The pipe is drained before pclose waits, since a game blocked on a full pipe would never
        // exit.
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        {
            r.out.append(buf.data(), n);
        }
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read after pclose, when the process has ended and its messages are all in the file.
        std::ifstream e(errFile);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }

    // Parses the last line that has text, whatever line breaks follow it: for "a\n{}\n" `end` is
    // 3, `start` is 1 and parsing begins at 2. Exceptions are off, so empty or broken text gives a
    // discarded value, which callers can test for.
    static nlohmann::json LastJsonLine(const std::string& out)
    {
        const size_t end = out.find_last_not_of('\n');
        const size_t start = out.rfind('\n', end);
        return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
    }

    fs::path dir;
    fs::path save;
};

TEST_F(GameCliTest, FreshStoreBootsIntoSceneOneAndStoredIndexIsResumed)
{
    GameRun fresh = Game("--headless --seconds 0.5");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    nlohmann::json summary = LastJsonLine(fresh.out);
    // Comes before the lookups because indexing a discarded value by key throws, and the output
    // would not be shown.
    ASSERT_FALSE(summary.is_discarded()) << fresh.out;
    EXPECT_EQ(summary["loads"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(summary["scene"], 1);
    for (const char* key : {"state", "frames", "time", "money", "dna", "gem", "fuel", "key"})
    {
        EXPECT_TRUE(summary.contains(key)) << key;
    }
    // Half a second at 60 frames a second: 0.5 * 60 = 30.
    EXPECT_EQ(summary["frames"], 30);

    GameRun resumed = Game("--headless --seconds 0.5 --set SceneIndex=int:1");
    EXPECT_EQ(LastJsonLine(resumed.out)["loads"], nlohmann::json::array({0, 1}));
}

// Three processes share one store: the first writes and exits, the second reads the values back
// with their kinds, and the third plays and reports the stored currency as its money.
TEST_F(GameCliTest, SetWritesSurviveTheProcessAndDumpShowsKinds)
{
    ASSERT_EQ(Game("--set Currency=float:5000 --set Name=string:ace --set HapticOn=int:0 --dump-store").exitCode, 0);
    GameRun dump = Game("--dump-store");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const nlohmann::json store = nlohmann::json::parse(dump.out);
    EXPECT_EQ(store["Currency"]["type"], "float");
    EXPECT_EQ(store["Currency"]["value"], 5000.0);
    EXPECT_EQ(store["Name"]["value"], "ace");
    EXPECT_EQ(store["HapticOn"]["type"], "int");

    GameRun run = Game("--headless --frames 2");
    EXPECT_EQ(LastJsonLine(run.out)["money"], 5000.0);
}

// Runs a table of bad arguments, then a table of bad input scripts. Each must exit with code 2,
// and only part of the message is matched, so the rest of its wording is free to change.
TEST_F(GameCliTest, BadCommandLinesAreRefusedWithAReason)
{
    struct Case
    {
        const char* why;
        const char* args;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown kind", "--set X=double:1", "the kind must be int, float or string"},
        {"not an int", "--set X=int:1.5", "is not a 32-bit integer"},
        {"no value", "--set X", "expected KEY=int:V"},
        {"scene past the list", "--headless --scene 99", "--scene 99: the build list has"},
        {"both limits", "--headless --seconds 1 --frames 3", "excludes"},
        // Each of these ran for ever, or ended at once as if it had succeeded.
        {"negative frames", "--headless --frames -1", "--frames '-1': a frame count is 0 or more"},
        {"frames past any count", "--headless --frames 99999999999999999999",
         "--frames '99999999999999999999': beyond the largest frame count"},
        {"frames in hex", "--headless --frames 0x10", "--frames '0x10': not a whole number"},
        {"seconds not a number", "--headless --seconds nan", "--seconds 'nan': not a finite number of seconds"},
        {"infinite seconds", "--headless --seconds inf", "--seconds 'inf': not a finite number of seconds"},
        {"negative seconds", "--headless --seconds -5", "--seconds '-5': a game time is 0 or more"},
        {"screenshot time not a number", "--headless --screenshot x.png --at nan", "--at 'nan': not a finite number"},
        {"scene index in hex", "--headless --scene 0x1", "--scene '0x1': not a whole number"},
        {"float past the float range", "--set X=float:1e39", "'1e39' is beyond the range of a stored float"},
        {"float not a number", "--set X=float:nan", "'nan' is not a finite number"},
        {"an empty path", "--headless --scene-file ''", "--scene-file '': needs a path"},
        {"input from a device", "--headless --input /dev/zero",
         "/dev/zero: cannot read the input file: not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GameRun r = Game(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
    // `ownStore` is false so that the empty path is the only --save on the command line.
    GameRun noPath = Game("--save '' --dump-store", false);
    EXPECT_EQ(noPath.exitCode, 2) << "an empty store path must not fall back to the player's own store";
    EXPECT_NE(noPath.err.find("--save: the store path is empty"), std::string::npos) << noPath.err;

    struct Script
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    const Script scripts[] = {
        {"unknown event", "0.5 down 0.5 0.5\n1.0 jump\n", "bad.input:2: unknown event 'jump'"},
        {"out of order", "1.0 down 0.5 0.5\n0.5 up\n", "bad.input:2: time 0.5 comes before the time 1"},
        {"time not a number", "nan up\n", "bad.input:1: 'nan' is neither a game time"},
        {"infinite time", "inf up\n", "bad.input:1: 'inf' is neither a game time"},
    };
    for (const Script& s : scripts)
    {
        SCOPED_TRACE(s.why);
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the game opens it. Each script replaces the one before.
        std::ofstream(dir / "bad.input") << s.text;
        GameRun r = Game("--headless --input '" + (dir / "bad.input").string() + "'");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(s.expected), std::string::npos) << r.err;
    }
    GameRun folder = Game("--headless --input '" + dir.string() + "'");
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("cannot read the input file: not a regular file"), std::string::npos) << folder.err;
}

// Covers the accepted side of the limits. 1e-50 is finite but too small for a float, so it is
// stored as 0 and not refused the way 1e39 is; -3.4e38 lies just inside the float range, which
// ends near 3.4028e38.
TEST_F(GameCliTest, EveryFiniteValueIsAccepted)
{
    GameRun set = Game("--set Tiny=float:1e-50 --set Huge=float:-3.4e38 --dump-store");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const nlohmann::json store = nlohmann::json::parse(set.out, nullptr, false);
    ASSERT_FALSE(store.is_discarded()) << set.out;
    EXPECT_EQ(store["Tiny"]["value"], 0.0);
    EXPECT_FLOAT_EQ(store["Huge"]["value"].get<float>(), -3.4e38f);

    GameRun none = Game("--headless --frames 0");
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(LastJsonLine(none.out)["frames"], 0);
    // At 60 frames a second this is 0.06 of a frame, and it still has to count as one.
    GameRun brief = Game("--headless --seconds 1e-3");
    ASSERT_EQ(brief.exitCode, 0) << brief.err;
    EXPECT_EQ(LastJsonLine(brief.out)["frames"], 1);
}

// JSON text must be UTF-8, but a store key, a value or a quoted piece of a scene file may hold
// other bytes. Bytes 0xFF and 0xE9 go in here, and each comes out as the replacement character
// U+FFFD, so the dump still parses.
TEST_F(GameCliTest, TextThatIsNotUtf8LeavesAsJson)
{
    // printf, because the shell that runs the game has no $'...' quoting.
    ASSERT_EQ(Game("--dump-store --set \"$(printf 'K\\377ey=string:caf\\351')\"").exitCode, 0);
    GameRun dump = Game("--dump-store");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const nlohmann::json store = nlohmann::json::parse(dump.out, nullptr, false);
    ASSERT_FALSE(store.is_discarded()) << dump.out;
    // The literal is split after \xBD because a hex escape takes in all the hex digits that follow
    // it, and the e of "ey" is one.
    EXPECT_EQ(store["K\xEF\xBF\xBD"
                    "ey"]["value"],
              "caf\xEF\xBF\xBD");

    // A wrong-typed text longer than the message shows, of characters wider than a byte.
    std::string tag;
    // Forty characters of two bytes make 80 bytes. A message shortened at a byte count could cut
    // one in half and put invalid UTF-8 into the trace.
    for (int i = 0; i < 40; ++i)
    {
        tag += "\xC3\xA9";
    }
    std::ofstream(dir / "wide.json") << R"({"objects": [{"name": "A", "tag": [")" << tag << R"("]}]})";
    const fs::path trace = dir / "trace.jsonl";
    GameRun r = Game("--headless --frames 2 --trace '" + trace.string() + "' --scene-file '" +
                     (dir / "wide.json").string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("field 'tag': expected a text, found [\""), std::string::npos) << r.err;
    std::ifstream in(trace);
    std::string line;
    bool sawError = false;
    while (std::getline(in, line))
    {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // Applies to each line and not just the one looked for, because a character cut in half
        // would show up as a line that does not parse.
        ASSERT_FALSE(j.is_discarded()) << line;
        // The kind is tested first, since get<std::string> throws when the value is not a string.
        sawError =
            sawError || (j["kind"] == "log" && j["text"].get<std::string>().find("field 'tag'") != std::string::npos);
    }
    EXPECT_TRUE(sawError);
}

// A scene that fails to load gives exit code 1, unlike the 2 of a bad command line: the frames
// asked for are still played and the summary is still printed.
TEST_F(GameCliTest, MalformedSceneFileIsReportedAndTheRunStillEnds)
{
    std::ofstream(dir / "broken.json")
        << R"({"objects": [{"name": "Ok"}, {"name": "Bad", "components": [{"type": "NoSuchThing"}]}]})";
    GameRun r = Game("--headless --frames 3 --scene-file '" + (dir / "broken.json").string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("broken.json: object 'Bad', field 'components[0]': unknown component type 'NoSuchThing'"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(LastJsonLine(r.out)["frames"], 3);

    // The text is 13 characters long, so the parser meets its end at column 14.
    std::ofstream(dir / "garbage.json") << "{\"objects\": [";
    GameRun g = Game("--headless --frames 1 --scene-file '" + (dir / "garbage.json").string() + "'");
    EXPECT_EQ(g.exitCode, 1);
    EXPECT_NE(g.err.find("garbage.json: not valid JSON at line 1, column 14"), std::string::npos) << g.err;

    // Read to the end, this one would never end.
    GameRun z = Game("--headless --frames 1 --scene-file /dev/zero");
    EXPECT_EQ(z.exitCode, 1);
    EXPECT_NE(z.err.find("/dev/zero: cannot read the scene file: not a regular file"), std::string::npos) << z.err;
    EXPECT_EQ(LastJsonLine(z.out)["frames"], 1);
}

TEST_F(GameCliTest, TraceRecordsLoadsAndStoreWritesWithTimeAndFrame)
{
    const fs::path trace = dir / "trace.jsonl";
    ASSERT_EQ(Game("--headless --seconds 0.2 --trace '" + trace.string() + "'").exitCode, 0);
    std::ifstream in(trace);
    std::string line;
    bool sawBootLoad = false, sawSceneLoad = false, sawStore = false;
    while (std::getline(in, line))
    {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        ASSERT_TRUE(j.contains("t") && j.contains("f") && j.contains("kind")) << line;
        // The conditional yields one of the two flags to assign to: index 0 marks the boot load,
        // another index the scene load.
        if (j["kind"] == "load")
        {
            (j["index"] == 0 ? sawBootLoad : sawSceneLoad) = true;
        }
        if (j["kind"] == "store" && j["key"] == "appQuit")
        {
            // Assigned and not or-ed, so the last write of appQuit decides, and it must be the int
            // 0.
            sawStore = j["type"] == "int" && j["value"] == 0;
        }
    }
    EXPECT_TRUE(sawBootLoad);
    EXPECT_TRUE(sawSceneLoad);
    EXPECT_TRUE(sawStore);
}

// Counts matches that do not overlap, since each search resumes after the last match: "aa" is
// found once in "aaa". `part` must not be empty, or the search would stay at one place and never
// end.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    {
        ++n;
    }
    return n;
}

TEST_F(GameCliTest, SavesThatFailAreCountedInTheSummaryAndLoggedOncePerKey)
{
    // Puts A into the store as 0, so that the dump after the locked run can show that neither 1
    // nor 3 reached it.
    ASSERT_EQ(Game("--set A=int:0 --dump-store").exitCode, 0);
    // Another program holds the store's write lock for the whole run: every save of the run fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock now; a plain BEGIN would take none until the first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // An empty scene, so that the only saves are these three, each failing after the store's wait for the lock.
    std::ofstream(dir / "empty.json") << R"({"objects": []})";
    GameRun r = Game("--headless --frames 2 --scene-file '" + (dir / "empty.json").string() +
                     "' --set A=int:1 --set B=int:2 --set A=int:3");
    // Released only after the game has exited, and before the last run below, which must be able
    // to save.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const nlohmann::json summary = LastJsonLine(r.out);
    ASSERT_TRUE(summary.contains("failedWrites")) << r.out;
    // A fails twice and B once, so three writes are counted, while the log names each key a single
    // time.
    EXPECT_EQ(summary["failedWrites"], 3) << r.out;
    EXPECT_EQ(Count(r.err, "cannot save \"A\": database is locked"), 1u) << r.err;
    EXPECT_EQ(Count(r.err, "cannot save \"B\": database is locked"), 1u) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Game("--dump-store").out)["A"]["value"], 0);

    GameRun clean = Game("--headless --frames 2");
    EXPECT_EQ(LastJsonLine(clean.out)["failedWrites"], 0) << clean.out;
}

// SQLite keeps its write-ahead log beside the store under the -wal suffix. A directory of that
// name blocks the store while its main file is still sound, so the game has to refuse to start and
// leave the file's bytes alone.
TEST_F(GameCliTest, AStoreThatCannotBeOpenedIsLeftAsItIsAndTheGameExitsWithTheReason)
{
    ASSERT_EQ(Game("--set Currency=float:700 --dump-store").exitCode, 0);
    std::ifstream in(save, std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(in), {});
    fs::create_directory(save.string() + "-wal");
    GameRun r = Game("--headless --frames 2");
    EXPECT_EQ(r.exitCode, 3) << "a run that could save nothing must not start as if it could";
    EXPECT_NE(r.err.find("-wal is not a regular file; the store is left as it is"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(save.string() + ".corrupt-1")) << "a sound store was moved aside";
    std::ifstream after(save, std::ios::binary);
    // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two binary files.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(after), {}) == before);

    // With the directory gone the same file opens again and still holds the 700.
    fs::remove(save.string() + "-wal");
    EXPECT_EQ(nlohmann::json::parse(Game("--dump-store").out)["Currency"]["value"], 700.0);
}

// On Linux /dev/full can be opened, but writes to it fail for lack of space. The error therefore
// comes up after the trace is open, and it must be reported once, not for each record.
TEST_F(GameCliTest, ATraceThatCannotBeWrittenFailsTheRunWithItsReason)
{
    if (!fs::exists("/dev/full"))
    {
        GTEST_SKIP() << "no /dev/full here to stand for a full device";
    }
    GameRun r = Game("--headless --frames 3 --trace /dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Count(r.err, "/dev/full: cannot write the trace: No space left on device"), 1u) << r.err;
    EXPECT_EQ(LastJsonLine(r.out)["frames"], 3) << "the run itself goes on to its end";
}

TEST_F(GameCliTest, TheConsoleCarriesOneLinePerProblemAndNoDebugNotes)
{
    // A window run on ALSA: on a machine without a sound card the library's own eight complaints must not reach
    // the console, only the game's one line (on a machine with one, nothing at all is said).
    const fs::path trace = dir / "trace.jsonl";
    GameRun r = Game("--frames 3 --trace '" + trace.string() + "'", true, "SDL_AUDIODRIVER=alsa");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Money:"), std::string::npos) << "the balance is a debug note: " << r.err;
    std::ifstream in(trace);
    std::string line;
    bool traced = false;
    while (std::getline(in, line))
    {
        // Searched as raw text, so kind and text must stand side by side in this order and without
        // spaces.
        traced |= line.find("\"kind\":\"log\",\"text\":\"Money: 0\"") != std::string::npos;
    }
    EXPECT_TRUE(traced) << "the debug note goes to the trace";
}

// Records one run, then replays it with at most one line of the recording changed for each case.
// Exit code 0 means the replay ran to its end, perhaps with a notice; 2 means the recording could
// not be accepted; 5 means the replay went another way than the recording.
TEST_F(GameCliTest, AReplaySaysWhereItsRecordingIsDamagedOrFromElsewhere)
{
    std::ofstream(dir / "walk.input") << "0.5 down 0.5 0.3\n0.6 move 0.5 0.4\n1.5 key space\n2.0 up\n";
    const fs::path recording = dir / "walk.rec";
    GameRun recorded = Game("--headless --seconds 3 --seed 42 --set Currency=float:5000 --input '" +
                            (dir / "walk.input").string() + "' --record '" + recording.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    std::vector<std::string> lines;
    {
        std::ifstream in(recording);
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
    }
    // The line (1-based) that starts with `prefix`, the first after line `after`.
    auto lineOf = [&](const std::string& prefix, size_t after = 0)
    {
        // `after` is a 1-based line number, which is also the 0-based index of the line below it,
        // so the search starts past `after` itself. The 0 returned on failure is no valid line
        // number, and the assertion on the found lines catches it.
        for (size_t i = after; i < lines.size(); ++i)
        {
            if (lines[i].rfind(prefix, 0) == 0)
            {
                return i + 1;
            }
        }
        ADD_FAILURE() << "no line starts with " << prefix;
        return size_t{0};
    };
    const size_t build = lineOf("build ");
    EXPECT_TRUE(lineOf("seed 42")) << "the seed it played with";
    const size_t firstDown = lineOf("0.5", 0);
    const size_t stepsBeforeMove = lineOf("steps ", firstDown);
    const size_t end = lineOf("end ");
    ASSERT_TRUE(build && firstDown && stepsBeforeMove && end);
    const std::string name = recording.filename().string();
    // The six frames between the press at 0.5 s and the move at 0.6 s, and the same six with the first made longer.
    const std::string sixFrames = lines[stepsBeforeMove - 1];
    ASSERT_EQ(sixFrames.substr(sixFrames.size() - 2), "*6") << sixFrames;
    // Cutting 6 characters from the front and 2 from the back removes "steps " and "*6". With L as
    // the frame length, "steps L*6" becomes "steps 0.25 L*5": still six frames, so the count
    // agrees and only the clock differs.
    const std::string longerFirst = "steps 0.25 " + sixFrames.substr(6, sixFrames.size() - 8) + "*5";

    struct Case
    {
        const char* why;
        // Counted from 1; 0 changes no line.
        size_t line;
        std::string replacement;
        int exitCode;
        std::string expected;
    };
    const Case cases[] = {
        {"the recording as written", 0, "", 0, ""},
        {"another build made it: said, and the replay goes on", build, "build elsewhere-1234", 0,
         name + ":" + std::to_string(build) + ": recorded by build elsewhere-1234"},
        {"cut short by a crash: said, and what it holds replays", end, "", 0, "has no end line"},
        {"a damaged frame length", stepsBeforeMove, "steps 0.01x", 2,
         name + ":" + std::to_string(stepsBeforeMove) + ": '0.01x' is not a frame's real seconds"},
        {"a frame made longer: the next event meets another clock", stepsBeforeMove, longerFirst, 5,
         "the replay has left the recording"},
        {"another starting balance: the run ends otherwise", lineOf("store Currency"), "store Currency float 4000", 5,
         "the replay ended unlike the recording"},
        {"frames lost from the middle", stepsBeforeMove, "# (lost)", 2, "the end line counts"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::ofstream out(recording);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // An empty replacement still writes its line break, so the lines after it keep their
            // numbers.
            out << (i + 1 == c.line ? c.replacement : lines[i]) << "\n";
        }
        // The stream would otherwise stay open until the end of the loop body, and the replay
        // could read a file not yet flushed.
        out.close();
        GameRun r = Game("--replay '" + recording.string() + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // A recording without its end line does not say how the run finished, so its summary is
        // not compared.
        if (c.exitCode == 0 && c.line != end)
        {
            EXPECT_EQ(LastJsonLine(r.out), LastJsonLine(recorded.out)) << "the replay ends as the run did";
        }
    }

    // Into a store file (every run here names one with --save) the replay restores the recorded start, and only
    // that: a key it never held is gone.
    {
        // The last case left a damaged recording, so the original lines are written back. The
        // block closes the stream before the replay.
        std::ofstream out(recording);
        for (const std::string& line : lines)
        {
            out << line << "\n";
        }
    }
    // Makes the store differ in two ways that the replay has to undo: a key the recording lacks,
    // and another value for a key it holds.
    ASSERT_EQ(Game("--set Stray=int:1 --set Currency=float:1 --dump-store").exitCode, 0);
    GameRun r = Game("--replay '" + recording.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json stored = nlohmann::json::parse(Game("--dump-store").out, nullptr, false);
    EXPECT_FALSE(stored.contains("Stray")) << stored;
    EXPECT_EQ(stored["Currency"]["value"], 5000.0) << stored;
}

TEST_F(GameCliTest, HelpListsTheDesktopKeysAndNoOptionThatDoesNothing)
{
    GameRun help = Game("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Escape"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--record"), std::string::npos);
    EXPECT_NE(help.out.find("--autoplay"), std::string::npos) << "the game plays itself";
    // The option named in the help must also be accepted when given.
    EXPECT_EQ(Game("--headless --frames 1 --autoplay").exitCode, 0);
}

TEST_F(GameCliTest, HeadlessScreenshotWritesAPng)
{
    const fs::path shot = dir / "shot.png";
    // No --seconds or --frames is given, so the run has to end by itself once the picture is
    // taken.
    GameRun r = Game("--headless --scene 1 --screenshot '" + shot.string() + "' --at 0.5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with byte 0x89 and then the letters PNG, hence the offset of 1. The buffer
    // starts as zeros, so a missing file does not match.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

} // namespace
