/*
 * Drives the haptic service through a stepped world and checks what comes out: records and trace
 * lines when it has no device, motor commands when it has one. The fixture creates the service
 * without a device, and two of the tests hand it a fake one that writes into a vector owned by the
 * test. A test makes its play or stop calls, steps the world when a pattern needs time to run, and
 * then reads the log or the records. The last test builds its own world and lets the service look
 * for a real device.
 */
#include "platform/audio/haptics.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "support/world_fixture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace
{

/// Stands in for the rumble motors: notes every command with the real time it came at.
class FakeDevice final : public HapticDevice
{
public:
    struct Command
    {
        float low, high, seconds;
        bool halt;
    };
    // The device is moved into the service, so the log stays with the test, which can read it
    // without asking for the device back.
    explicit FakeDevice(std::vector<Command>& log) : _log(log) {}
    void Rumble(float low, float high, float seconds) override { _log.push_back({low, high, seconds, false}); }
    // The flag tells a halt apart from a rumble of zero strength.
    void Halt() override { _log.push_back({0, 0, 0, true}); }

private:
    std::vector<Command>& _log;
};

class HapticsTest : public WorldFixture
{
protected:
    // The base fixture is built first, so its world is there to take the service. The world owns
    // it and this member only refers to it.
    HapticsTest() : haptics(world.AddService(Haptics::Create(world, false))) {}

    std::string TraceText()
    {
        // The trace is still open when this reads the file, so the tests count on lines having
        // reached the file by then.
        std::string text;
        ReadTextFile(tracePath, text);
        return text;
    }
    void OpenTrace()
    {
        // The process id and the test's name keep runs that go on side by side from sharing a
        // file.
        tracePath = (std::filesystem::temp_directory_path() /
                     ("haptics_" + std::to_string(getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl"))
                        .string();
        ASSERT_TRUE(world.GetTrace().Open(tracePath));
    }
    void TearDown() override
    {
        // The path stays empty in tests that open no trace, and then there is nothing to remove.
        if (!tracePath.empty())
        {
            std::remove(tracePath.c_str());
        }
    }

    Haptics& haptics;
    std::string tracePath;
};

TEST_F(HapticsTest, RecordsAndTracesEachCallWithItsArguments)
{
    OpenTrace();
    StepSeconds(0.5f);
    haptics.PlayPreset(HapticPreset::Success);
    haptics.PlayConstant(0.5f, 0.1f, 0.2f);
    haptics.Stop();

    const auto& r = haptics.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, HapticRecord::Kind::Preset);
    EXPECT_EQ(r[0].preset, HapticPreset::Success);
    // The half second stepped before the calls shows that a note carries the world's time and not
    // zero.
    EXPECT_NEAR(r[0].time, 0.5, 1e-3);
    EXPECT_EQ(r[1].kind, HapticRecord::Kind::Pulse);
    EXPECT_FLOAT_EQ(r[1].amplitude, 0.5f);
    EXPECT_FLOAT_EQ(r[1].frequency, 0.1f);
    EXPECT_FLOAT_EQ(r[1].duration, 0.2f);
    EXPECT_EQ(r[2].kind, HapticRecord::Kind::Stop);

    const std::string text = TraceText();
    EXPECT_NE(text.find(R"("kind":"haptic","preset":"success")"), std::string::npos) << text;
    // The closing brace in the searched text pins the duration as the last member.
    EXPECT_NE(text.find(R"("kind":"haptic","amplitude":0.5,"frequency":0.1,"duration":0.2})"), std::string::npos)
        << text;
}

TEST_F(HapticsTest, WithoutADeviceOnlyABoundedHistoryIsKept)
{
    // A window without a rumble device records; long play must not make that grow without end.
    const size_t capacity = haptics.Records().capacity();
    const int calls = static_cast<int>(Haptics::kRecordLimit) * 5 + 3;
    for (int i = 0; i < calls; ++i)
    {
        if (i % 3 == 2)
        {
            haptics.PlayConstant(0.2f, 0.25f, 0.2f);
        }
        else
        {
            haptics.PlayPreset(HapticPreset::MediumImpact);
        }
        StepFrames(1);
    }
    const auto& records = haptics.Records();
    ASSERT_LE(records.size(), Haptics::kRecordLimit);
    // The two bounds let old notes be dropped in blocks, as long as half the limit remains.
    EXPECT_GE(records.size(), Haptics::kRecordLimit / 2);
    // The capacity was read before the first call, so the room must be reserved up front and not
    // grow later.
    EXPECT_EQ(records.capacity(), capacity) << "the history grew";
    // Calls 2, 5, 8 and so on are pulses, so the kind of the last note follows from its index
    // modulo three.
    EXPECT_EQ(records.back().kind, (calls - 1) % 3 == 2 ? HapticRecord::Kind::Pulse : HapticRecord::Kind::Preset)
        << "the latest call is the last note";
    // Call i comes before its own frame step, so i frames have passed when it is noted.
    EXPECT_NEAR(records.back().time, (calls - 1) * kFrame, 1e-2);
}

TEST_F(HapticsTest, DisabledPlaysRecordsAndTracesNothing)
{
    OpenTrace();
    haptics.SetEnabled(false);
    haptics.PlayPreset(HapticPreset::Failure);
    haptics.PlayPreset(HapticPreset::MediumImpact);
    haptics.PlayConstant(0.25f, 0.22f, 0.2f);
    haptics.Stop();
    EXPECT_TRUE(haptics.Records().empty());
    EXPECT_FALSE(haptics.IsPlaying());
    EXPECT_EQ(TraceText().find("haptic"), std::string::npos);

    // A count of one afterwards also shows that the calls made while disabled were not saved up.
    haptics.SetEnabled(true);
    haptics.PlayPreset(HapticPreset::Selection);
    EXPECT_EQ(haptics.Records().size(), 1u);
}

TEST_F(HapticsTest, DevicePlaysThePatternOnRealTimeAndHaltsWhenSwitchedOff)
{
    std::vector<FakeDevice::Command> log;
    haptics.SetDevice(std::make_unique<FakeDevice>(log));

    // Success is two bumps with a gap: rumble, halt, rumble, then halt at the end.
    world.Clock().timeScale = 0;
    // Game time stands still here, so only real time can move the pattern on. The first bump must
    // start inside the call, before any step.
    haptics.PlayPreset(HapticPreset::Success);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].halt);
    StepSeconds(0.5f);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[1].halt);
    EXPECT_FALSE(log[2].halt);
    EXPECT_GT(log[2].high, log[0].high);
    EXPECT_TRUE(log[3].halt);
    EXPECT_FALSE(haptics.IsPlaying());
    EXPECT_TRUE(haptics.Records().empty());

    // A pulse is one segment: amplitude split by sharpness between the motors.
    log.clear();
    haptics.PlayConstant(0.5f, 0.1f, 0.2f);
    ASSERT_EQ(log.size(), 1u);
    // With amplitude 0.5 and sharpness 0.1, a split such as 0.45 low and 0.05 high meets both
    // checks.
    EXPECT_NEAR(log[0].low + log[0].high, 0.5f, 1e-5f);
    EXPECT_GT(log[0].low, log[0].high);
    EXPECT_FLOAT_EQ(log[0].seconds, 0.2f);

    // No time has passed since the pulse began, so this switches off in the middle of it and must
    // halt at once.
    haptics.SetEnabled(false);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].halt);
    haptics.PlayPreset(HapticPreset::MediumImpact);
    StepSeconds(0.5f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(HapticsTest, OutOfRangePulseIsClampedNotPlayedWild)
{
    std::vector<FakeDevice::Command> log;
    haptics.SetDevice(std::make_unique<FakeDevice>(log));
    haptics.PlayConstant(7.0f, -3.0f, 0.1f);
    ASSERT_EQ(log.size(), 1u);
    // Amplitude 7 becomes 1 and sharpness -3 becomes 0, which gives the low motor the full
    // strength and the high one nothing.
    EXPECT_FLOAT_EQ(log[0].low, 1.0f);
    EXPECT_FLOAT_EQ(log[0].high, 0.0f);
    // A pulse of no length plays nothing.
    log.clear();
    haptics.PlayConstant(0.5f, 0.5f, 0.0f);
    EXPECT_FALSE(haptics.IsPlaying());
}

TEST(HapticsDevice, NoDeviceFallsBackToRecording)
{
    World world;
    Haptics& h = world.AddService(Haptics::Create(world, true));
    // Build machines have no rumble device; where one exists the service drives it instead.
    if (h.IsRecording())
    {
        h.PlayPreset(HapticPreset::Selection);
        EXPECT_EQ(h.Records().size(), 1u);
    }
}

} // namespace
