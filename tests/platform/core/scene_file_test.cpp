// Scene and template files as a careless or hostile hand writes them: every mistake is reported with its place and
// the rest of the scene loads.

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace
{

namespace fs = std::filesystem;

enum class ProbeMode
{
    Idle,
    Busy
};

// Carries one field for each kind of value the scene reader has to convert: a float, an int, a
// vector, an enum and an object reference. The tests feed each of them values it cannot hold. The
// names used in the JSON are the ones passed to Field in SetUpTestSuite, so a field added here
// stays unknown to scenes until it is registered there.
class Probe : public Component
{
public:
    // The defaults 10 and 3 are repeated as literals in EveryErrorNamesFileObjectAndField, which
    // uses them to show that a refused number left the field alone. Change them in both places.
    float range = 10;
    int ammo = 3;
    Vec3 offset{0};
    ProbeMode mode = ProbeMode::Idle;
    ObjectRef prefab;
};

// A count of zero or less gives an empty text, because the loop never runs.
std::string Repeat(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
    {
        out += s;
    }
    return out;
}

// Whether `s` is whole UTF-8 characters, as a strict JSON writer requires.
bool IsUtf8(const std::string& s)
{
    // With its default error handler, dump() throws on a byte sequence that is not valid UTF-8, so
    // serialising the text is itself the check. The result is thrown away.
    try
    {
        (void)nlohmann::json(s).dump();
        return true;
    }
    catch (const nlohmann::json::exception&)
    {
        return false;
    }
}

class HostileSceneTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite rather than before each one, because the
    // registry is a single shared instance and the registration has to outlive the individual
    // tests.
    static void SetUpTestSuite()
    {
        RegisterEnum<ProbeMode>({{"Idle", ProbeMode::Idle}, {"Busy", ProbeMode::Busy}});
        Registry::Instance()
            .Register<Probe>("Probe")
            .Field("range", &Probe::range)
            .Field("ammo", &Probe::ammo)
            .Field("offset", &Probe::offset)
            .Field("mode", &Probe::mode)
            .Field("prefab", &Probe::prefab);
    }
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal. Each test gets a folder of its own, and TearDown removes it
        // with everything the test wrote.
        char pattern[] = "/tmp/scene-file-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        fs::create_directories(dir / "templates");
        world.GetTrace().SetQuiet(true);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before a scene that places it is built. Only a SceneFiles made over `dir`
    // looks in this folder, which is why tests with templates create their own instead of using
    // `files`.
    void Template(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / "templates" / (name + ".json")) << text;
    }
    /// Builds `text` into a fresh world and returns every error line.
    std::vector<std::string> Load(const std::string& text)
    {
        // The world belongs to the fixture: it is new for each test, but two calls within one test
        // build into the same one. The errors are copied out, and since callers expect exactly one
        // line after each of several calls, BuildText has to start every load with an empty error
        // list.
        files.BuildText(world, text, "bad.json");
        return files.Errors();
    }
    static bool AnyContains(const std::vector<std::string>& lines, std::string_view part)
    {
        for (const std::string& l : lines)
        {
            if (l.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string out;
        for (const std::string& l : lines)
        {
            // Cut to 300 bytes because a line can carry an object path thousands of levels long.
            // The cut may split a character, which is acceptable for text that only appears in a
            // failure message.
            out += l.substr(0, 300) + "\n";
        }
        return out;
    }

    fs::path dir;
    World world;
    SceneFiles files{""};
};

TEST_F(HostileSceneTest, TemplateCyclesAreReportedWithTheirChainAndTheRestLoads)
{
    struct Case
    {
        const char* why;
        std::vector<std::pair<std::string, std::string>> templates;
        const char* expected;
    };
    // The expected chain runs from the outermost template placed to the one that repeats. In the
    // third case Placed opens A, A opens B, B opens C, and C's grandchild asks for B again, giving
    // "A > B > C > B" although A is not part of the loop. In the last case the root object of A is
    // called B, so a check that compared object names instead of template names would stop too
    // early, at "A > B".
    const Case cases[] = {
        {"a template that places itself", {{"A", R"({"children": [{"name": "Again", "template": "A"}]})"}}, "A > A"},
        {"two that place each other",
         {{"A", R"({"children": [{"template": "B"}]})"}, {"B", R"({"children": [{"template": "A"}]})"}},
         "A > B > A"},
        {"a cycle entered below the first template",
         {{"A", R"({"children": [{"template": "B"}]})"},
          {"B", R"({"children": [{"template": "C"}]})"},
          {"C", R"({"children": [{"children": [{"template": "B"}]}]})"}},
         "A > B > C > B"},
        {"a root that names itself like the template it places",
         {{"A", R"({"name": "B", "children": [{"template": "B"}]})"}, {"B", R"({"children": [{"template": "A"}]})"}},
         "A > B > A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The cases reuse the names A, B and C for different contents, so the files of the
        // previous case must go first. The new World and SceneFiles below serve the same end for
        // templates that have already been loaded.
        fs::remove_all(dir / "templates");
        fs::create_directories(dir / "templates");
        for (const auto& [name, text] : c.templates)
        {
            Template(name, text);
        }
        World w;
        w.GetTrace().SetQuiet(true);
        SceneFiles sf(dir.string());
        // The result is false because an error was reported, even though the load went on: Placed
        // still exists without its template's contents, and so does its sibling Ok.
        EXPECT_FALSE(
            sf.BuildText(w, R"({"objects": [{"name": "Placed", "template": "A"}, {"name": "Ok"}]})", "s.json"));
        EXPECT_TRUE(AnyContains(sf.Errors(), std::string("templates place each other in a cycle: ") + c.expected))
            << Joined(sf.Errors());
        EXPECT_TRUE(AnyContains(sf.Errors(), "field 'template'")) << Joined(sf.Errors());
        EXPECT_NE(w.Find("Placed"), nullptr);
        EXPECT_NE(w.Find("Ok"), nullptr);
    }
}

TEST_F(HostileSceneTest, LoadsPastTheObjectLimitBuildNothingAndSayWhere)
{
    // Thirty templates that each place the next twice: a billion objects from a few lines.
    for (int i = 0; i < 30; ++i)
    {
        const std::string next = "F" + std::to_string(i + 1);
        // F29 is a single object and each level above is one object plus two copies of the next:
        // 1, 3, 7 and so on, up to 2^30 - 1 for F0. The count has to be stopped before the copies
        // are made, or the test would run out of memory instead of failing.
        Template("F" + std::to_string(i), i == 29 ? "{}"
                                                  : R"({"children": [{"name": "a", "template": ")" + next +
                                                        R"("}, {"name": "b", "template": ")" + next + R"("}]})");
    }
    // 999 entries with a comma and one without make 1000 children, and with the root that is the
    // 1001 objects quoted in the expected message. A hundred copies come to 100,100, so if
    // kMaxLoadObjects is raised, this case may need more of them.
    Template("Block", R"({"children": [)" + Repeat("{},", 999) + "{}]}");
    // Under one root: freeing a hundred thousand roots one by one is slow in itself.
    const auto plain = [](size_t n)
    {
        // Ok and Last are the two objects taken off n. With n one past the limit, Last is exactly
        // the object that does not fit, which is why the error names 'Ok/Last'.
        return R"({"objects": [{"name": "Ok", "children": [)" + Repeat("{},", static_cast<int>(n - 2)) +
               R"({"name": "Last"}]}]})";
    };
    const std::string templates = (dir / "templates").string() + "/F";
    const std::string past =
        fmt::format("takes the load of s.json past {} objects; nothing of s.json is built", kMaxLoadObjects);
    // `expected` holds pieces of the single error line in the order they must appear; an empty
    // list means the scene must load. Pieces are used because the doubling templates may hit the
    // limit at any level, so the numbers after each F are left open.
    struct Case
    {
        const char* why;
        std::string scene;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"templates that double thirty times",
         R"({"objects": [{"name": "Ok"}, {"name": "Fan", "template": "F0"}]})",
         {templates, ".json: object 'F", "', field 'template': template \"F", past}},
        {"a template of a thousand placed a hundred times",
         R"({"objects": [{"name": "Ok"}, )" + Repeat(R"({"name": "B", "template": "Block"}, )", 100) + "{}]}",
         {"s.json: object 'B', field 'template': template \"Block\" (1001 objects) " + past}},
        {"plain objects one past the limit",
         plain(kMaxLoadObjects + 1),
         {fmt::format("s.json: object 'Ok/Last': the load of s.json makes more than {} objects here; nothing of it is "
                      "built",
                      kMaxLoadObjects)}},
        {"plain objects up to the limit", plain(kMaxLoadObjects), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        World w;
        w.GetTrace().SetQuiet(true);
        SceneFiles sf(dir.string());
        EXPECT_EQ(sf.BuildText(w, c.scene, "s.json"), c.expected.empty());
        if (c.expected.empty())
        {
            EXPECT_NE(w.Find("/Ok/Last"), nullptr);
            continue;
        }
        ASSERT_EQ(sf.Errors().size(), 1u) << Joined(sf.Errors());
        size_t at = 0;
        for (const std::string& part : c.expected)
        {
            // Each search starts where the previous piece was found, so the pieces must come in
            // order, though the text between them is free.
            at = sf.Errors()[0].find(part, at);
            ASSERT_NE(at, std::string::npos) << part << "\n" << sf.Errors()[0];
        }
        EXPECT_EQ(w.Find("Ok"), nullptr);
        // Nothing half built is kept to be placed later, and asked for alone it is refused the same way.
        EXPECT_EQ(w.AssetRoot().FindChild("F0"), nullptr);
        EXPECT_EQ(sf.Template(w, "F0"), nullptr);
        // The next load counts afresh.
        EXPECT_TRUE(sf.BuildText(w, R"({"objects": [{"name": "Next", "template": "Block"}]})", "next.json"))
            << Joined(sf.Errors());
        EXPECT_NE(w.Find("Next"), nullptr);
    }
}

// "@Gun" inside Gun refers to the template without placing a copy of it, so following it does not
// nest anything. The reference must also resolve, even though it is read from the very template it
// names.
TEST_F(HostileSceneTest, TemplateThatPointsAtItselfIsNoCycle)
{
    Template("Gun", R"({"components": [{"type": "Probe", "prefab": "@Gun"}], "children": [{"name": "Tip"}]})");
    SceneFiles sf(dir.string());
    ASSERT_TRUE(sf.BuildText(world, R"({"objects": [{"name": "G", "template": "Gun"}]})", "s.json"))
        << Joined(sf.Errors());
    const Probe* p = world.Find("G")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->prefab.Get(), nullptr);
}

TEST_F(HostileSceneTest, NestingPastTheLimitIsReportedWithItsPlaceAndTheShallowPartLoads)
{
    {
        SCOPED_TRACE("children 10,000 deep");
        // Ok comes after the whole tower in the same list, so finding it shows that the reader
        // carried on past the refused branch. The single expected error shows that the levels
        // below the cut are not reported one by one.
        const std::string deep = R"({"objects": [)" + Repeat(R"({"name": "n", "children": [)", 10000) +
                                 Repeat("]}", 10000) + R"(, {"name": "Ok"}]})";
        const auto errors = Load(deep);
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_NE(errors[0].find("bad.json: object 'n/n/n/"), std::string::npos) << errors[0].substr(0, 300);
        EXPECT_NE(errors[0].find("field 'children': objects are nested more than 64 deep"), std::string::npos);
        // "/n" followed by 63 more gives 64 levels, the deepest that may exist; one more "/n" is
        // the first level that must be missing.
        const std::string path64 = "/n" + Repeat("/n", 63);
        EXPECT_NE(world.Find(path64), nullptr);
        EXPECT_EQ(world.Find(path64 + "/n"), nullptr);
        EXPECT_NE(world.Find("Ok"), nullptr);
    }
    {
        SCOPED_TRACE("a field value 5,000 arrays deep");
        // Field values have their own limit of 32, separate from the 64 for objects. The valid
        // range after the refused offset must still be applied, so one bad field does not cost the
        // component its others.
        const auto errors = Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "offset": )" +
                                 Repeat("[", 5000) + Repeat("]", 5000) + R"(, "range": 4}]}]})");
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_EQ(errors[0], "bad.json: object 'A', field 'Probe.offset': the value is nested more than 32 deep");
        EXPECT_FLOAT_EQ(world.Find("A")->GetComponent<Probe>()->range, 4.0f);
    }
    {
        SCOPED_TRACE("a template that is shallow alone but too deep where it is placed");
        // The template is 32 levels deep: its root, 30 nested objects and the innermost {}. T sits
        // below 40 objects, at level 41, and Tower's root takes its place, so the deepest object
        // would land at 41 + 31 = 72, past 64.
        Template("Tower", R"({"children": [)" + Repeat(R"({"children": [)", 30) + "{}" + Repeat("]}", 30) + "]}");
        SceneFiles sf(dir.string());
        World w;
        w.GetTrace().SetQuiet(true);
        const std::string scene = R"({"objects": [)" + Repeat(R"({"name": "n", "children": [)", 40) +
                                  R"({"name": "T", "template": "Tower"})" + Repeat("]}", 40) + "]}";
        EXPECT_FALSE(sf.BuildText(w, scene, "s.json"));
        ASSERT_EQ(sf.Errors().size(), 1u) << Joined(sf.Errors());
        EXPECT_NE(sf.Errors()[0].find("field 'template': placing it here nests objects more than 64 deep"),
                  std::string::npos)
            << sf.Errors()[0];
        // Only the placement was refused. The template itself is within the limit and has to
        // remain available for shallower places.
        EXPECT_NE(sf.Template(w, "Tower"), nullptr);
    }
}

TEST_F(HostileSceneTest, ErrorsShowOnlyTheStartOfAValueCutWhereACharacterEnds)
{
    struct Case
    {
        const char* why;
        std::string value;
    };
    // No fixed byte count can cut both of the first two values cleanly. Counted from the opening
    // quote, the two-byte characters end after an odd number of bytes, while the four-byte ones,
    // shifted by the x, end after 2, 6, 10 and so on, which are all even. The cut therefore has to
    // look for the end of a character.
    const Case cases[] = {
        {"a long text of two-byte characters", "\"" + Repeat("é", 5000) + "\""},
        {"a long text of four-byte characters after one ASCII", "\"x" + Repeat("😀", 5000) + "\""},
        {"a list of many texts", "[" + Repeat("\"ééé\",", 100000) + "\"\"]"},
        {"an object with a long key", "{\"" + Repeat("ü", 3000) + "\": 1}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto errors =
            Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "range": )" + c.value + "}]}]}");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_LT(errors[0].size(), 160u) << errors[0].substr(0, 400);
        EXPECT_EQ(errors[0].substr(errors[0].size() - 3), "...") << errors[0].substr(0, 300);
        EXPECT_TRUE(IsUtf8(errors[0])) << "a cut inside a character";
    }
    // A reference is a text, so this value has the right type and fails only when it is looked up.
    // That is a different message from the ones above, and it must be shortened too.
    const auto errors = Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": "/)" +
                             Repeat("é", 5000) + "\"}]}]}");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(errors[0].size(), 160u) << "a reference to nothing, shown by its start";
}

TEST_F(HostileSceneTest, SyntaxErrorsGiveLineAndColumn)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    // In the third case the stray x is character 28 but byte 30, as each é takes two bytes. When
    // the text ends right after a newline, the position is the start of the following line. The
    // last case holds "; expected", wording the JSON library uses in its own messages, so picking
    // the message apart at that wording must not let the file's text through.
    const Case cases[] = {
        {"a bare word on the first line", "{objects: []}", "bad.json: not valid JSON at line 1, column 2: "},
        {"a missing comma further down", "{\"objects\": [\n  {\"name\": \"A\"}\n  {\"name\": \"B\"}\n]}",
         "at line 3, column 3"},
        {"columns count characters, not bytes", "{\"objects\": [{\"name\": \"éé\" x}]}", "at line 1, column 28"},
        {"the text ends early", "{\"objects\": [\n", "at line 2, column 1"},
        {"bytes that are not UTF-8 in a text", "{\"objects\": [{\"name\": \"\xff\"}]}", "ill-formed UTF-8"},
        {"a bad text that reads like the message around it", "[\"a; expected \xfe\xff\"]", "ill-formed UTF-8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto errors = Load(c.text);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        // The file's own bytes are not repeated: only where they are and what the reader expected.
        EXPECT_EQ(errors[0].find("last read"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("a; expected"), std::string::npos) << errors[0];
        EXPECT_TRUE(IsUtf8(errors[0])) << errors[0];
    }
}

TEST_F(HostileSceneTest, EveryErrorNamesFileObjectAndField)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    // Indexes count from zero, so objects[1] is the second entry. An object whose name cannot be
    // read is called by its place, as in 'A/children[0]'. The value 1e39 is an ordinary double but
    // exceeds the largest float, about 3.4e38, so these cases fail only if the reader checks the
    // range before narrowing.
    const Case cases[] = {
        {"a root entry that is no object", R"({"objects": [{"name": "A"}, 7]})",
         "bad.json: field 'objects[1]': an object entry must be a JSON object, found 7"},
        {"a child entry that is no object", R"({"objects": [{"name": "A", "children": [{}, "x"]}]})",
         "bad.json: object 'A', field 'children[1]': an object entry must be a JSON object, found \"x\""},
        {"a name that is no text, named by its place", R"({"objects": [{"name": "A", "children": [{"name": 5}]}]})",
         "bad.json: object 'A/children[0]', field 'name': expected a text, found 5"},
        {"a component entry that is no object", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, 1]}]})",
         "bad.json: object 'A', field 'components[1]': a component needs a \"type\" text"},
        {"a whole number past the int range",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "ammo": 1e300}]}]})",
         "bad.json: object 'A', field 'Probe.ammo': expected a whole number in range, found 1e+300"},
        {"a number past the float range",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "range": 1e39}]}]})",
         "bad.json: object 'A', field 'Probe.range': the number is beyond the range of a 32-bit number"},
        {"a position past the float range", R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
         "bad.json: object 'A', field 'position': element 1 is beyond the range of a 32-bit number"},
        {"a uniform scale past the float range", R"({"objects": [{"name": "A", "scale": 1e300}]})",
         "bad.json: object 'A', field 'scale': the number is beyond the range of a 32-bit number"},
        {"an enum number past the int range",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mode": 1e20}]}]})",
         "bad.json: object 'A', field 'Probe.mode': expected a name or a whole number in range"},
        {"a template name that is no name", R"({"objects": [{"name": "A", "template": "../x"}]})",
         "bad.json: object 'A', field 'template': \"../x\" is not a template name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        World w;
        w.GetTrace().SetQuiet(true);
        EXPECT_FALSE(files.BuildText(w, c.text, "bad.json"));
        ASSERT_EQ(files.Errors().size(), 1u) << Joined(files.Errors());
        // Only the beginning is compared, so a message may go on after the expected part, for
        // instance to show the value it found.
        EXPECT_EQ(files.Errors()[0].substr(0, std::string_view(c.expected).size()), c.expected);
        if (GameObject* a = w.Find("A"))
        {
            // A refused number leaves the field as it was.
            if (const Probe* p = a->GetComponent<Probe>())
            {
                EXPECT_FLOAT_EQ(p->range, 10.0f);
                EXPECT_EQ(p->ammo, 3);
            }
            // One element out of range refuses the whole vector: for [0, -1e39, 0] the position
            // stays at its default instead of taking the two good elements.
            EXPECT_EQ(a->Xform().LocalPosition(), Vec3(0));
            EXPECT_EQ(a->Xform().LocalScale(), Vec3(1));
        }
    }
}

TEST_F(HostileSceneTest, TheBuildListNamesOnlyFilesInsideTheScenesFolder)
{
    const fs::path assets = dir / "assets";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(assets / "templates");
    fs::create_directories(elsewhere / "Sub");
    std::ofstream(dir / "outside.json") << R"({"objects": [{"name": "Outside"}]})";
    std::ofstream(assets / "templates" / "T.json") << "{}";
    std::ofstream(elsewhere / "A.json") << R"({"objects": []})";
    std::ofstream(elsewhere / "Sub" / "B.json") << R"({"objects": []})";
    // The scenes folder may itself be a link: what counts is that no entry leads out of it.
    fs::create_directory_symlink(elsewhere, assets / "scenes");
    // Both links sit inside the scenes folder and look alike as entries. Linked.json resolves to a
    // file outside and must be refused, while Near.json resolves to Sub/B.json and is allowed, so
    // the path's text alone cannot decide; the link has to be followed.
    fs::create_symlink(dir / "outside.json", elsewhere / "Linked.json");
    fs::create_symlink(elsewhere / "Sub" / "B.json", elsewhere / "Near.json");
    const std::string build = (assets / "scenes" / "build.json").string();

    struct Case
    {
        const char* why;
        std::string entry;
        std::string expected;
    };
    // The error shows the resolved target of the link, so the expected path is resolved as well.
    // Otherwise the test would fail where the temporary folder is itself reached through a link.
    const std::string outside = fs::canonical(dir / "outside.json").string();
    // Paths are judged after their ".." steps are worked out: "Sub/../A.json" becomes A.json and
    // is accepted, while "Sub/../../outside.json" becomes "../outside.json" and is refused. A
    // climb is refused even when its target lies within the assets.
    const Case cases[] = {
        {"an absolute path", outside, "is not a path inside the scenes folder"},
        {"a climb out of the assets", "../../outside.json", "is not a path inside the scenes folder"},
        {"a climb hidden behind a folder", "Sub/../../outside.json", "is not a path inside the scenes folder"},
        {"a climb that stays in the assets", "../templates/T.json", "is not a path inside the scenes folder"},
        {"a link that leads out", "Linked.json", "leads out of the scenes folder, to " + outside},
        {"a missing file", "Gone.json",
         "cannot be opened (" + (assets / "scenes" / "Gone.json").string() + ": No such file or directory)"},
        {"a folder", "Sub", "is not a file"},
        {"a file below a folder", "Sub/B.json", ""},
        {"a link that stays inside", "Near.json", ""},
        {"a climb that comes back", "Sub/../A.json", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The nested braces give {"scenes": ["A.json", entry]}: a list whose elements are all
        // pairs starting with a text becomes an object, and the inner list of two plain texts
        // stays an array. The entry under test is therefore always build index 1, behind a valid
        // one.
        std::ofstream(build) << nlohmann::json({{"scenes", {"A.json", c.entry}}}).dump();
        SceneFiles sf(assets.string());
        EXPECT_EQ(sf.LoadBuildList(), c.expected.empty());
        if (c.expected.empty())
        {
            ASSERT_EQ(sf.Count(), 2);
            EXPECT_TRUE(sf.Build(world, 1)) << Joined(sf.Errors());
            continue;
        }
        ASSERT_EQ(sf.Errors().size(), 1u);
        EXPECT_EQ(sf.Errors()[0],
                  build + ": field 'scenes[1]' (build index 1): " + nlohmann::json(c.entry).dump() + " " + c.expected);
        EXPECT_EQ(world.Find("Outside"), nullptr);
    }
}

TEST_F(HostileSceneTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    const fs::path big = dir / "big.json";
    std::ofstream(big).close();
    // Growing the empty file sets its size to one byte over the limit without writing the contents
    // out.
    fs::resize_file(big, kTextFileLimit + 1);
    const fs::path fifo = dir / "fifo.json";
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. A reader that opened it that way would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir / "ok.json") << R"({"objects": [{"name": "Ok"}]})";

    struct Case
    {
        const char* why;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"a device without an end", "/dev/zero", "not a regular file"},
        {"a folder", dir.string(), "not a regular file"},
        {"a pipe, which must not wait for a writer", fifo.string(), "not a regular file"},
        {"a file over the limit", big.string(), "larger than the limit of 16777216 bytes"},
        {"a missing file", (dir / "none.json").string(), "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(files.BuildFile(world, c.path));
        ASSERT_EQ(files.Errors().size(), 1u);
        EXPECT_EQ(files.Errors()[0], c.path + ": cannot read the scene file: " + c.expected);
    }
    EXPECT_TRUE(files.BuildFile(world, (dir / "ok.json").string())) << Joined(files.Errors());
    EXPECT_NE(world.Find("Ok"), nullptr);
}

} // namespace
