/*
 * Checks what the analytics manager hands to the platform's event service: event names, parameter
 * order, the single activation, the JSON lines in the log file and the money amount read from the
 * store. The fixture's scene creates the manager, the tests log through it or through a level's
 * bindings, and the results are read back from the service's records. Those records already hold
 * the activation when a test body starts logging, so indexes and counts must allow for it.
 */
#include "flow_fixture.h"
#include "framework/app_events_manager.h"
#include "framework/save_keys.h"
#include "platform/core/app_events.h"
#include "platform/core/object.h"
#include "platform/core/store.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace platform;
using game::AppEventsManager;
using game::LevelAnalytics;

namespace
{

// Flattens the parameters to "key=value;" in their stored order, so one string comparison covers
// keys, values and order together. A text parameter "outdoor" and a number 250 come out as
// "fb_content_type=outdoor;virtual_currency=250;".
std::string Params(const AppEventRecord& r)
{
    std::string out;
    for (const AppEventParam& p : r.params)
    {
        out += p.key + "=" + (p.isText ? p.text : std::to_string(p.number)) + ";";
    }
    return out;
}

// The manager comes from a scene builder instead of being added directly, so a test can load the
// same scene again and get a second manager.
class AppEventsTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override
    {
        scenes.builders.push_back([](World& w) { w.CreateObject("Events").AddComponent<AppEventsManager>(); });
        world.LoadSceneNow(0);
    }
    AppEvents& Events() { return AppEvents::Of(world); }
};

TEST_F(AppEventsTest, EachEventCarriesItsNameAndItsParametersInOrder)
{
    AppEventsManager* m = AppEventsManager::Instance();
    ASSERT_NE(m, nullptr);
    m->LogAchievedLevelEvent("Crater Fields", "outdoor", 250);
    m->LogRevivePanel("Crater Fields", "outdoor", 250, 7, 31, "spider");
    m->LogGameOver("Crater Fields", "outdoor", 250, 7, 31, "spider");

    const auto& r = Events().Records();
    // Three calls give four records, because the activation made at startup comes first.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].name, "activate_app");
    EXPECT_EQ(r[1].name, "fb_mobile_level_achieved");
    EXPECT_EQ(Params(r[1]), "fb_level=Crater Fields;fb_content_type=outdoor;virtual_currency=250;");
    // The revive panel's event goes out as a level end with three parameters only.
    EXPECT_EQ(r[2].name, "Level_End");
    EXPECT_EQ(Params(r[2]), "fb_level=Crater Fields;fb_content_type=outdoor;obstacle=spider;");
    EXPECT_EQ(r[3].name, "Game_Over");
    EXPECT_EQ(Params(r[3]), "fb_level=Crater Fields;fb_content_type=outdoor;virtual_currency=250;score=7;time_spent=31;"
                            "obstacle=spider;");
}

TEST_F(AppEventsTest, ASecondSceneWithAManagerDoesNotStartTheServiceAgain)
{
    // Runs the same builder a second time, which adds another manager; the frame after it lets the
    // surplus one go before the managers are counted.
    world.LoadSceneNow(0);
    world.StepFrames(1);
    int activations = 0;
    for (const AppEventRecord& r : Events().Records())
    {
        activations += r.name == "activate_app" ? 1 : 0;
    }
    EXPECT_EQ(activations, 1);
    std::vector<AppEventsManager*> managers;
    world.FindObjectsOfType(managers);
    EXPECT_EQ(managers.size(), 1u);
}

TEST_F(AppEventsTest, TheSinkWritesOneJsonLinePerEventToItsFile)
{
    // The process id in the name keeps test runs that overlap from sharing a file, and removing a
    // leftover first means that what is read below was written by this run.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("events-" + std::to_string(getpid()) + ".jsonl")).string();
    std::filesystem::remove(path);
    ASSERT_TRUE(Events().SetLogFile(path));
    // An invalid UTF-8 byte in a designer's text must not break the line.
    AppEventsManager::Instance()->LogAchievedLevelEvent("Ridge \xff", "outdoor", 3);
    Events().SetLogFile("");
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("\"name\":\"fb_mobile_level_achieved\""), std::string::npos);
    // The lone byte FF comes out as EF BF BD, the UTF-8 form of the replacement character U+FFFD.
    // Text values are quoted and the number is not.
    EXPECT_NE(line.find("\"params\":{\"fb_level\":\"Ridge \xEF\xBF\xBD\",\"fb_content_type\":\"outdoor\","
                        "\"virtual_currency\":3}"),
              std::string::npos)
        << line;
    // One event gives one line. The activation is absent because it was recorded before the log
    // file was set.
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove(path);
}

TEST_F(AppEventsTest, LevelBindingsReportStoredMoneyWithHostileValuesKeptSound)
{
    LevelAnalytics& level = world.CreateObject("Level").AddComponent<LevelAnalytics>();
    level.levelName = "Crater Fields";
    level.levelType = "outdoor";
    struct Case
    {
        const char* why;
        float stored;
        int reported;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The fraction is dropped, not rounded: 1234.9 is reported as 1234. Converting NaN or a float
    // beyond the range of int is undefined in C++, so such values have to be caught before the
    // cast.
    const Case cases[] = {
        {"a plain balance", 1234.9f, 1234},
        {"NaN reads as none", std::nanf(""), 0},
        {"negative reads as none", -50, 0},
        {"beyond an int stops at its largest", 1e20f, std::numeric_limits<int>::max()},
        {"infinity too", inf, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        world.Store().SetFloat(game::keys::Currency, c.stored);
        level.LogLevelAchieved();
        ASSERT_FALSE(Events().Records().empty());
        const AppEventRecord& r = Events().Records().back();
        // The amount is the third parameter, so the size is asserted before index 2 is read.
        ASSERT_EQ(r.params.size(), 3u);
        EXPECT_EQ(r.params[2].number, c.reported);
    }
}

} // namespace
