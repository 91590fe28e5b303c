// The input service's scripted side: a recording's events come back in the frames they were played in, at the very
// pixels they were played at, and a recording fed to another clock says where it parted from it.

#include "platform/core/input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// The expected texts are looked for anywhere in the error, so a message may say more than the
// table shows.
TEST(InputScript, BadRecordingLinesAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"steps with no length", "steps\n", "rec:1: 'steps' takes the real seconds"},
        {"a negative step", "steps 0.016 -0.016\n", "rec:1: '-0.016' is not a frame's real seconds"},
        {"a count of none", "steps 0.016*0\n", "rec:1: '0.016*0' is not a frame's real seconds"},
        {"a count that is not whole", "steps 0.016*2.5\n", "rec:1: '0.016*2.5'"},
        {"an event before any frame", "0 down 0.5 0.5\nsteps 0.016\n", "rec:1: in a recording every event follows"},
        {"a screen of no size", "steps 0.016\n0.016 screen 0 960\n", "rec:2: 'screen' takes the drawable's"},
        {"a number where a setting's name goes", "steps 0.016\n-3 seed 4\n", "rec:2: '-3' is not a game time"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Made anew for each case, so an error left by the one before cannot satisfy the check.
        InputScript script;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "rec", script, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }

    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript("build abc\nsteps 0.02*3 0.01\nseed 7\n", "rec", script, error)) << error;
    // A length with a count stands for that many frames: 0.02*3 gives three of 0.02, and 0.01 adds
    // a fourth.
    EXPECT_EQ(script.steps, (std::vector<float>{0.02f, 0.02f, 0.02f, 0.01f}));
    ASSERT_EQ(script.settings.size(), 2u);
    EXPECT_EQ(script.settings[1].line, 3);
    EXPECT_EQ(script.settings[1].words, (std::vector<std::string>{"seed", "7"}));

    std::vector<InputEvent> events;
    // Given a list of events instead of an InputScript, the parser reads a plain script, where the
    // first word must be a game time.
    EXPECT_FALSE(ParseInputScript("seed 7\n", "plain.input", events, error)) << "a plain script has no settings";
    EXPECT_NE(error.find("plain.input:1: 'seed' is not a game time"), std::string::npos) << error;
}

TEST(InputScript, ARecordingFeedsEachEventInItsOwnFrameEvenWhileTimeStandsStill)
{
    // Paused at game time 2: a tap recorded over three frames must not collapse into one frame on replay.
    const char* text = "steps 0.016*2\n"
                       "2 down 0.5 0.5\n"
                       "steps 0.016\n"
                       "2 up\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "rec", script, error)) << error;
    Input input;
    // An event belongs to the last frame announced above it. The first line announces frames 0 and
    // 1, so the press falls in frame 1, and the release after the next steps line falls in frame
    // 2.
    input.SetScript(script.events);
    input.BeginFrame(2);
    EXPECT_FALSE(input.PointerHeld()) << "frame 0 has no event";
    // The game time is the same as in the frame before, so only the count of frames can tell when
    // the press is due.
    input.BeginFrame(2);
    EXPECT_TRUE(input.PointerDown());
    EXPECT_FALSE(input.PointerUp());
    input.BeginFrame(2);
    EXPECT_TRUE(input.PointerUp());
    EXPECT_FALSE(input.Mismatch());
}

TEST(InputScript, ARecordingFedToAnotherClockReportsWhereItParted)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript("steps 0.5\n0.5 key space\nsteps 0.5\n1.0 key space\n", "rec", script, error));
    Input input;
    input.SetScript(script.events);
    input.BeginFrame(0.5);
    // The second key was recorded at 1.0, but its frame begins at 1.25 here.
    input.BeginFrame(1.25);
    ASSERT_TRUE(input.Mismatch());
    EXPECT_EQ(input.Mismatch()->line, 4);
    // These times are exact in binary, so comparing doubles for equality holds.
    EXPECT_EQ(input.Mismatch()->recorded, 1.0);
    EXPECT_EQ(input.Mismatch()->reached, 1.25);
    EXPECT_TRUE(input.KeyPressed(Key::Space)) << "the event is still fed: the replay goes on and says so";
}

TEST(InputScript, WhatAFrameWasMadeOfComesBackToTheSamePixel)
{
    // On 1080 x 1920 these pixels do not survive a trip through single-precision screen fractions.
    const std::vector<Vec2> pixels = {{7, 62.5f}, {3.5f, 31.5f}, {1079.5f, 1919}, {28, 63.5f}};
    Input played;
    played.SetScreenSize(Vec2(1080, 1920));
    std::vector<InputEvent> recorded;
    long frame = 0;
    for (const Vec2& p : pixels)
    {
        // Input fed between frames is taken up by the next BeginFrame, so feeding comes first.
        played.FeedPointerDown(p);
        played.FeedKey(Key::R, true);
        played.FeedPointerMove(p + Vec2(0.5f, 0));
        played.BeginFrame(0.1 * static_cast<double>(frame));
        // Events are copied because each one gets its frame number here, which the replay needs to
        // place it.
        for (InputEvent e : played.FrameEvents())
        {
            e.frame = frame;
            recorded.push_back(e);
        }
        ++frame;
    }
    // The test feeds no such event itself: setting the screen size brings it into the first
    // frame's list, ahead of the pointer and the key.
    ASSERT_EQ(recorded.front().kind, InputEvent::Kind::Screen) << "the first frame says what size it was played on";
    EXPECT_EQ(recorded.front().position, glm::dvec2(1080, 1920));

    Input replayed;
    replayed.SetScript(recorded);
    played.SetScript({});
    for (long f = 0; f < frame; ++f)
    {
        // The same expression as in the played run gives the same bits, so the recorded and
        // reached times agree.
        replayed.BeginFrame(0.1 * static_cast<double>(f));
        EXPECT_EQ(replayed.ScreenSize(), Vec2(1080, 1920));
        // The compare is exact, so an error of rounding in a pixel fails it. The last event of the
        // frame is the move, which ends half a pixel right of the press.
        EXPECT_EQ(replayed.PointerPosition(), pixels[static_cast<size_t>(f)] + Vec2(0.5f, 0)) << "frame " << f;
        // R is pressed in each played frame and not released, so it is held throughout the replay.
        EXPECT_TRUE(replayed.KeyHeld(Key::R));
    }
    EXPECT_FALSE(replayed.Mismatch());
}

} // namespace
