// The executable's window loop played in-process on SDL's offscreen driver, with a clock whose frames take uneven
// times and mouse events pushed as a window would deliver them: frames paced at the target rate, a game that
// stands still while the window is away, and a recorded session that the game binary replays headless to the same
// trace, summary and screenshot, byte for byte.

#include "app/loop.h"
#include "app/run.h"
#include "app/session.h"
#include "platform/core/input.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "support/alloc_counter.h"

#include <SDL2/SDL.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

/// A wall clock that moves only when told: sleeps land a little late by a repeating pattern, and the loop's
/// passes can add work time of their own.
class FakeClock final : public app::FrameClock
{
public:
    explicit FakeClock(std::vector<double> oversleep = {0}) : _oversleep(std::move(oversleep)) {}
    double Now() override { return _now; }
    void SleepUntil(double t) override { _now = std::max(_now, t + _oversleep[_sleeps++ % _oversleep.size()]); }
    void Advance(double seconds) { _now += seconds; }

private:
    std::vector<double> _oversleep;
    size_t _sleeps = 0;
    double _now = 1000;
};

TEST(FramePacer, SleepsThatOvershootDoNotSlowTheRate)
{
    struct Case
    {
        const char* why;
        std::vector<double> oversleep;
        double work;
    };
    const Case cases[] = {
        {"every sleep 0.3 ms late, as a desktop's timer slack makes them", {0.0003}, 0.001},
        {"uneven sleeps and a frame's worth of work that nearly fills the period", {0, 0.0011, 0.0002, 0.004}, 0.012},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        FakeClock clock(c.oversleep);
        app::FramePacer pacer(clock, 60);
        double total = 0;
        const int frames = 600;
        for (int i = 0; i < frames; ++i)
        {
            clock.Advance(c.work);
            total += pacer.NextFrame();
        }
        // Ten seconds of frames take ten seconds, give or take the last sleep's lateness.
        EXPECT_NEAR(total, frames / 60.0, 0.005);
    }
}

TEST(FramePacer, ALateFrameIsMadeUpAndAStallStartsAfresh)
{
    FakeClock clock;
    app::FramePacer pacer(clock, 50);
    EXPECT_NEAR(pacer.NextFrame(), 0.02, 1e-9) << "the first frame is one period after the schedule starts";
    clock.Advance(0.03);
    EXPECT_NEAR(pacer.NextFrame(), 0.03, 1e-9) << "a frame that ran half a period over";
    EXPECT_NEAR(pacer.NextFrame(), 0.01, 1e-9) << "the next is shorter, so the two hold the rate";
    clock.Advance(0.5);
    EXPECT_NEAR(pacer.NextFrame(), 0.5, 1e-9) << "a stall";
    EXPECT_NEAR(pacer.NextFrame(), 0.02, 1e-9) << "is not made up by a burst of empty frames";
    clock.Advance(3);
    pacer.Restart();
    EXPECT_NEAR(pacer.NextFrame(), 0.02, 1e-9) << "after a pause the time away is not handed on";
}

TEST(SessionRecorder, RecordingAFrameAllocatesNothingOnceWarm)
{
    const fs::path path = fs::temp_directory_path() / "recorder_alloc_test.rec";
    platform::MemoryStore store;
    store.SetFloat("Currency", 5000);
    app::SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path.string(), {7, 1, ""}, store, error)) << error;
    platform::Input input;
    input.SetScreenSize(platform::Vec2(540, 960));
    // A finger dragged every frame, pressed, lifted and a key tapped every tenth, and steps that seldom repeat: the
    // busiest recording.
    auto frame = [&](int i)
    {
        if (i % 10 == 0)
        {
            input.FeedPointerDown(platform::Vec2(100, 200));
            input.FeedKey(platform::Key::Space, true);
            input.FeedKey(platform::Key::Space, false);
        }
        input.FeedPointerMove(platform::Vec2(100 + static_cast<float>(i % 300) * 0.37f, 200));
        if (i % 10 == 5)
        {
            input.FeedPointerUp();
        }
        input.BeginFrame(i / 60.0);
        recorder.OnFrame(0.016f + static_cast<float>(i % 7) * 1e-4f, input);
    };
    for (int i = 0; i < 100; ++i)
    {
        frame(i);
    }
    const alloc_counter::Scope scope;
    for (int i = 100; i < 400; ++i)
    {
        frame(i);
    }
    EXPECT_EQ(scope.Count(), 0);
    platform::World world;
    recorder.Close(world, "{}");
    std::ifstream in(path);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("store Currency float 5000"), std::string::npos);
    fs::remove(path);
}

SDL_Event Mouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    }
    else
    {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/game-session-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        // A window, not a headless surface: the offscreen driver stands in for a display because it is asked for.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    app::Options WindowOptions(const std::string& name) const
    {
        app::Options o;
        o.assetsDir = GAME_ASSETS_DIR;
        o.savePath = (dir / (name + ".db")).string();
        o.tracePath = (dir / (name + ".jsonl")).string();
        return o;
    }

    /// Runs the game binary with `args`; its exit code, stdout in `out`, stderr in `err`.
    int Game(const std::string& args, std::string& out, std::string& err) const
    {
        const fs::path errFile = dir / "stderr.txt";
        const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                                std::string(GAME_BINARY) + "' --assets '" + GAME_ASSETS_DIR + "' " + args + " 2>'" +
                                errFile.string() + "'";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
        {
            return -1;
        }
        std::array<char, 4096> buf{};
        size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        {
            out.append(buf.data(), n);
        }
        const int status = pclose(p);
        err = ReadFile(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(WindowSession, ARecordedWindowSessionReplaysHeadlessByteForByte)
{
    app::Options play = WindowOptions("played");
    play.recordPath = (dir / "session.rec").string();
    play.screenshot = (dir / "played.png").string();
    play.screenshotAt = 2.5;
    play.frames = 240;

    // Frames of uneven length: sleeps that land late by differing amounts, and passes that do uneven work, one
    // of them a stall of several frames.
    FakeClock clock({0, 0.0031, 0.0004, 0.0123, 0, 0.0019});
    const double work[] = {0.001, 0.004, 0.0147, 0.0005, 0.002, 0.009, 0.0003};
    app::LoopHooks hooks;
    hooks.clock = &clock;
    hooks.beforePoll = [&](long pass)
    {
        clock.Advance(pass == 70 ? 0.09 : work[pass % 7]);
        std::vector<SDL_Event> events;
        if (pass == 20)
        {
            // A finger on the joystick zone, dragged up and to the right over the following frames.
            events.push_back(Mouse(SDL_MOUSEBUTTONDOWN, 270, 700));
        }
        else if (pass > 20 && pass < 110)
        {
            const int step = static_cast<int>(pass) - 20;
            events.push_back(Mouse(SDL_MOUSEMOTION, 270 + step, 700 - 2 * step));
        }
        else if (pass == 110)
        {
            events.push_back(Mouse(SDL_MOUSEBUTTONUP, 360, 520));
        }
        else if (pass == 130)
        {
            // The Space shortcut, pressed and released between two frames.
            events.push_back(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
            events.push_back(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
        }
        else if (pass == 150)
        {
            // A quick flick: down and moved within one frame.
            events.push_back(Mouse(SDL_MOUSEBUTTONDOWN, 200, 640));
            events.push_back(Mouse(SDL_MOUSEMOTION, 150, 560));
        }
        else if (pass == 200)
        {
            events.push_back(Mouse(SDL_MOUSEBUTTONUP, 150, 560));
        }
        for (SDL_Event& e : events)
        {
            SDL_PushEvent(&e);
        }
    };
    ASSERT_EQ(app::Run(play, hooks), 0);

    const std::string recording = ReadFile(play.recordPath);
    ASSERT_NE(recording.find(" down "), std::string::npos) << recording;
    ASSERT_NE(recording.find(" key space\n"), std::string::npos) << recording;

    std::string out, err;
    const fs::path trace = dir / "replayed.jsonl";
    const fs::path shot = dir / "replayed.png";
    ASSERT_EQ(Game("--replay '" + play.recordPath + "' --trace '" + trace.string() + "' --screenshot '" +
                       shot.string() + "' --at 2.5",
                   out, err),
              0)
        << err;
    EXPECT_EQ(err.find("left the recording"), std::string::npos) << err;
    const std::string played = ReadFile(play.tracePath);
    ASSERT_NE(played.find("\"kind\":\"store\""), std::string::npos) << "the session did something worth tracing";
    EXPECT_EQ(ReadFile(trace), played) << "the replay traces what was played";
    const std::string playedShot = ReadFile(play.screenshot);
    ASSERT_FALSE(playedShot.empty());
    EXPECT_TRUE(ReadFile(shot) == playedShot) << "the frame at 2.5 s is the same picture";
    EXPECT_NE(recording.find("end 240 "), std::string::npos);
    EXPECT_NE(recording.find(out.substr(0, out.size() - 1)), std::string::npos)
        << "the replay's summary is the one the recording ended with: " << out;

    // The recording as plain --input on a store of the same start (the session began on a fresh one).
    std::string inputOut;
    const fs::path inputTrace = dir / "input.jsonl";
    ASSERT_EQ(Game("--input '" + play.recordPath + "' --headless --save '" + (dir / "fresh.db").string() +
                       "' --trace '" + inputTrace.string() + "'",
                   inputOut, err),
              0)
        << err;
    EXPECT_EQ(inputOut, out);
    EXPECT_EQ(ReadFile(inputTrace), played);
}

TEST_F(WindowSession, EscapeEndsTheSessionCleanly)
{
    app::Options play = WindowOptions("escape");
    play.recordPath = (dir / "escape.rec").string();
    FakeClock clock;
    app::LoopHooks hooks;
    hooks.clock = &clock;
    hooks.beforePoll = [&](long pass)
    {
        if (pass == 30)
        {
            SDL_Event e = Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
            SDL_PushEvent(&e);
        }
    };
    ASSERT_EQ(app::Run(play, hooks), 0);
    // The game's quit hooks ran (they note a clean quit in the store) and the recording has its end.
    EXPECT_NE(ReadFile(play.tracePath).find("\"key\":\"appQuit\""), std::string::npos);
    EXPECT_NE(ReadFile(play.recordPath).find("\nend 30 "), std::string::npos) << ReadFile(play.recordPath);
}

TEST_F(WindowSession, AWindowAwayFromTheScreenStandsStillAndComesBackWithTheFingerLifted)
{
    app::Options play = WindowOptions("away");
    play.recordPath = (dir / "away.rec").string();
    play.frames = 60;
    FakeClock clock;
    int awayPasses = 0;
    app::LoopHooks hooks;
    hooks.clock = &clock;
    hooks.beforePoll = [&](long pass)
    {
        SDL_Event e{};
        if (pass == 10)
        {
            e = Mouse(SDL_MOUSEBUTTONDOWN, 270, 700);
        }
        else if (pass == 20)
        {
            e = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        }
        else if (pass > 20 && pass < 25)
        {
            // Five minutes away, seen over a few passes of the paused loop.
            clock.Advance(60);
            ++awayPasses;
            return;
        }
        else if (pass == 25)
        {
            e = WindowEvent(SDL_WINDOWEVENT_RESTORED);
        }
        else
        {
            return;
        }
        SDL_PushEvent(&e);
    };
    ASSERT_EQ(app::Run(play, hooks), 0);
    EXPECT_EQ(awayPasses, 4);

    // Sixty frames of game time, not five minutes: nothing ran while the window was away.
    std::string out, err;
    ASSERT_EQ(Game("--replay '" + play.recordPath + "'", out, err), 0) << err;
    EXPECT_NE(out.find("\"frames\":60,\"time\":1.0"), std::string::npos) << out;
    const std::string recording = ReadFile(play.recordPath);
    EXPECT_NE(recording.find(" up\n"), std::string::npos) << "the held finger was lifted: " << recording;
    EXPECT_EQ(recording.find(" move "), std::string::npos) << "and nothing dragged it after the return";
}

} // namespace
