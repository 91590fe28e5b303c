#pragma once

#include "platform/render/draw_list.h"
#include "platform/render/render.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <string>
#include <vector>

namespace testsupport
{

/// Compares a rendered frame with tests/golden/NAME.png. A few pixels off by a little are tolerated (another CPU's
/// vector units round differently); a change of look is not. UPDATE_GOLDEN=1 rewrites the reference on purpose.
/// On a mismatch the frame is written as NAME.actual.png in the working directory.
inline void ExpectMatchesGolden(const platform::CpuImage& image, const std::string& name)
{
    const std::string path = std::string(GAME_TESTS_DIR) + "/golden/" + name + ".png";
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1")
    {
        ASSERT_TRUE(platform::WritePng(path, image)) << path;
        GTEST_SKIP() << "rewrote " << path;
    }
    int w = 0, h = 0, n = 0;
    uint8_t* ref = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(ref, nullptr) << "no reference at " << path << "; run with UPDATE_GOLDEN=1 to make it";
    std::vector<uint8_t> reference(ref, ref + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(ref);
    ASSERT_EQ(w, image.width);
    ASSERT_EQ(h, image.height);
    int differing = 0;
    for (size_t i = 0; i < reference.size(); i += 4)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(reference[i + c]) - int(image.rgba[i + c])) > 3)
            {
                ++differing;
                break;
            }
        }
    }
    if (differing > image.width * image.height / 1000)
    {
        platform::WritePng(name + ".actual.png", image);
        FAIL() << differing << " pixels differ from " << path << "; this run's frame is " << name
               << ".actual.png in the test's working directory";
    }
}

} // namespace testsupport
