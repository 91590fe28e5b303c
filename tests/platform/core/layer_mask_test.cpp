/*
 * Checks how a layer mask is read from scene JSON: a name, a list of names or a whole number of
 * bits gives a mask, and a bad value gives one error and an empty mask. Each case puts its value
 * into a one-object scene, builds it in a new world, then looks at the component and the error
 * list.
 */
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

class Sensor : public Component
{
public:
    LayerMask sees;
};

TEST(LayerMaskTest, ReadsANameAListOrBitsAndNamesWhatIsWrong)
{
    // The registry and the layer names belong to the process and not to a world, so setting them
    // once serves each case.
    Registry::Instance().Register<Sensor>("LayerMaskSensor").Field("sees", &Sensor::sees);
    Layers::SetName(9, "Enemy");
    Layers::SetName(11, "Obstacle");
    struct Case
    {
        const char* why;
        const char* value;
        // Bit n stands for layer n, so layers 9 and 11 give 512 + 2048 = 2560.
        uint32_t mask;
        // Null means that the value must load without an error.
        const char* error;
    };
    const Case cases[] = {
        {"one name", R"("Enemy")", 1u << 9, nullptr},
        {"a list of names", R"(["Enemy", "Obstacle"])", (1u << 9) | (1u << 11), nullptr},
        {"an empty list sees nothing", "[]", 0, nullptr},
        {"raw bits", "2560", (1u << 9) | (1u << 11), nullptr},
        {"a misspelt name", R"(["Enemy", "Obstacel"])", 0, "field 'LayerMaskSensor.sees': unknown layer \"Obstacel\""},
        {"a negative number", "-1", 0, "expected a mask of 32 bits, found -1"},
        {"a fraction", "2.5", 0, "expected a mask of 32 bits, found 2.5"},
        {"beyond 32 bits", "4294967296", 0, "expected a mask of 32 bits"},
        {"neither", "true", 0, "expected a layer name or a list of them, found true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        World world;
        world.GetTrace().SetQuiet(true);
        SceneFiles files("");
        const std::string text =
            std::string(R"({"objects": [{"name": "Eye", "components": [{"type": "LayerMaskSensor", "sees": )") +
            c.value + "}]}]}";
        EXPECT_EQ(files.BuildText(world, text, "eye.json"), c.error == nullptr);
        // The object and its component are built even when the value is refused, so the mask can
        // be checked in either case.
        const Sensor* s = world.Find("/Eye")->GetComponent<Sensor>();
        ASSERT_NE(s, nullptr);
        // For the misspelt list this means that the good name before the bad one is dropped as
        // well.
        EXPECT_EQ(s->sees.value, c.mask) << "a bad value leaves the mask empty";
        if (c.error)
        {
            ASSERT_EQ(files.Errors().size(), 1u);
            EXPECT_NE(files.Errors()[0].find("eye.json: object 'Eye'"), std::string::npos) << files.Errors()[0];
            EXPECT_NE(files.Errors()[0].find(c.error), std::string::npos) << files.Errors()[0];
        }
    }
}

} // namespace
