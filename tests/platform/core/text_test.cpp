// Text as it enters the game (input scripts) and leaves it (cut messages, trace lines).

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/store.h"
#include "platform/core/text.h"
#include "platform/core/trace.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

using namespace platform;

namespace
{

// The limit counts bytes, not characters. "a\xC3\xA9" is three bytes long, so a limit of 2 falls
// inside the second character and the cut backs up to "a", while a limit of 3 keeps it whole. If
// even the first character is longer than the limit, the result is empty.
TEST(Utf8Prefix, CutsOnlyWhereACharacterEnds)
{
    struct Case
    {
        const char* why;
        std::string text;
        size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"short text is whole", "abc", 5, "abc"},
        {"ASCII is cut at the byte", "abcdef", 4, "abcd"},
        {"inside a two-byte character", "a\xC3\xA9", 2, "a"},
        {"after a two-byte character", "a\xC3\xA9x", 3, "a\xC3\xA9"},
        {"inside a three-byte character", "\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {"inside a four-byte character", "ab\xF0\x9F\x98\x80", 5, "ab"},
        {"nothing fits", "\xF0\x9F\x98\x80", 3, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Utf8Prefix(c.text, c.max), c.expected);
    }
}

// Bytes that are not valid UTF-8 go in through a log text, an event name, a store key and a store
// value. JSON text has to be UTF-8, so every line must still parse, with U+FFFD standing where the
// bad bytes were.
TEST(TraceLines, AreJsonWhateverBytesTheTextsHold)
{
    // A writable array, because mkstemp puts the chosen name in place of the X's.
    char path[] = "/tmp/trace-text-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    GameClock clock;
    {
        // The trace is destroyed at the end of this scope, before the file is read back, so its
        // lines need not be on disk any sooner.
        Trace trace(clock);
        trace.SetQuiet(true);
        ASSERT_TRUE(trace.Open(path));
        trace.Log("cut in a character: \xC3");
        trace.Event("\xFF\xFE");
        StoreValue v;
        v.kind = StoreKind::String;
        v.s = "caf\xE9";
        trace.StoreWrite("key\x80", v);
    }
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
    {
        ++lines;
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, and
        // the assertion can then print the line.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_NE(j.dump().find("\xEF\xBF\xBD"), std::string::npos) << "the bad byte shows as U+FFFD: " << line;
    }
    // Without this count an empty file would pass, since the loop above would check nothing.
    EXPECT_EQ(lines, 3);
    std::remove(path);
}

// One bad line makes the whole script fail, and the message names the source and the line, counted
// from 1. Comment lines count too: in the case with "# comment" the offending line is the third.
TEST(InputScript, RefusesTimesAndPositionsThatCannotBePlayed)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a time that is no number", "nan down 0.5 0.5\n", "s.input:1: 'nan' is not a game time in seconds"},
        {"an infinite time", "0 up\ninf up\n", "s.input:2: 'inf' is not a game time in seconds"},
        {"a negative time", "-1 up\n", "s.input:1: '-1' is not a game time"},
        {"a time before an earlier line", "2 down 0.5 0.5\n# comment\n1 up\n",
         "s.input:3: time 1 comes before the time 2 of an earlier line"},
        {"a position that is no number", "0 down nan 0.5\n", "s.input:1: 'down' takes two screen fractions X Y"},
        {"a position too far to scale", "0 move 0.5 1e300\n", "s.input:1: 'move' takes two screen fractions X Y"},
        {"an unknown key", "0 key q\n", "s.input:1: 'key' takes one key name"},
        {"arguments where none are taken", "0 up 1\n", "s.input:1: 'up' takes no arguments"},
        {"an unknown event", "0 jump\n", "s.input:1: unknown event 'jump'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.input", events, error));
        // Only the start is compared, so a message may go on after the expected text.
        EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error) << error;
    }

    std::vector<InputEvent> events;
    std::string error;
    // Six lines give four events: the comment and the blank line yield none. Two events may share
    // a time, a comment may follow an event, and neither the "\r" nor the missing newline at the
    // end does harm.
    ASSERT_TRUE(ParseInputScript("# walk\n0.5 down 0.5 0.25\n0.5 move 0.6 0.25 # same frame\n\n2 up\r\n2 key space",
                                 "s.input", events, error))
        << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].kind, InputEvent::Kind::Move);
    EXPECT_DOUBLE_EQ(events[1].position.x, 0.6);
    EXPECT_EQ(events[3].kind, InputEvent::Kind::Key);
    EXPECT_EQ(events[3].key, Key::Space);
    EXPECT_DOUBLE_EQ(events[3].time, 2.0);
}

} // namespace
