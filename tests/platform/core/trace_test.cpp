// The trace: debug notes stay off the console, and the digest a recording checks its replay by sums the same lines
// whether or not a trace file is being written.

#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace
{

TEST(Trace, DebugNotesReachTheTraceButNotTheConsole)
{
    World world;
    world.GetTrace().SetCapture(true);
    testing::internal::CaptureStderr();
    world.GetTrace().Debug("Money: 12");
    world.GetTrace().Log("Audio: no output device");
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "Audio: no output device\n");
    ASSERT_EQ(world.GetTrace().CapturedLog().size(), 2u);
    EXPECT_EQ(world.GetTrace().CapturedLog()[0], "Money: 12");
}

// The digest of a short session: a store write, a state and an event on the second frame.
uint64_t SessionDigest(const char* tracePath, float dna)
{
    World world;
    if (tracePath)
    {
        EXPECT_TRUE(world.GetTrace().Open(tracePath));
    }
    world.GetTrace().SetDigest(true);
    world.StepFrames(1);
    world.Store().SetFloat("Dna", dna);
    world.GetTrace().State("Play");
    world.GetTrace().Event("OnOxygenEmpty");
    return world.GetTrace().Digest();
}

TEST(Trace, TheDigestSumsTheLinesWithOrWithoutAFile)
{
    const std::string path = (std::filesystem::temp_directory_path() / "trace_digest_test.jsonl").string();
    const uint64_t withoutFile = SessionDigest(nullptr, 2);
    EXPECT_EQ(SessionDigest(path.c_str(), 2), withoutFile);
    EXPECT_NE(SessionDigest(nullptr, 3), withoutFile) << "one value written differently is another trace";
    std::remove(path.c_str());

    World world;
    world.GetTrace().SetDigest(true);
    const uint64_t empty = world.GetTrace().Digest();
    world.GetTrace().SetDigest(false);
    world.GetTrace().Event("Ignored");
    EXPECT_EQ(world.GetTrace().Digest(), empty) << "lines after the digest stops are not summed";
}

} // namespace
