// The committed height images: what the generator writes today, large enough, 32 bits a
// pixel and three different landscapes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/image.h"
#include "terrain/terrain.h"

namespace {

namespace fs = std::filesystem;

TEST(HeightAssets, CommittedImagesAreTheGeneratorsOutput) {
    std::string pattern = (fs::temp_directory_path() / "zephra-heights.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    // The unique folder keeps parallel runs apart.
    const fs::path folder = ::mkdtemp(pattern.data());
    // A generator that exits with an error ends the test here, before any comparison.
    ASSERT_EQ(std::system((std::string(MAKE_HEIGHTS_PROGRAM) + " " + folder.string()).c_str()), 0);
    // Files are compared byte for byte, so a change in PNG encoding fails as well as a change in
    // pixels.
    for (const char* name : {"height_1.png", "height_2.png", "height_3.png"})
        EXPECT_TRUE(platform::ReadFileBytes(folder / name) ==
                    platform::ReadFileBytes(fs::path(ZEPHRA_SOURCE_DIR) / "assets" / name))
            << name << " differs: run make_heights on assets/";
    fs::remove_all(folder);
}

TEST(HeightAssets, ThreeDistinctLandscapesOfAtLeast100Pixels) {
    std::vector<std::vector<float>> heights;
    for (int choice = 0; choice < 3; ++choice) {
        const fs::path path = fs::path(ZEPHRA_SOURCE_DIR) / "assets" / TerrainImageName(choice);
        const std::optional<platform::Image> image = platform::LoadPng(path);
        ASSERT_TRUE(image) << path;
        EXPECT_GE(image->width, 100);
        EXPECT_GE(image->height, 100);
        CTerrain terrain;
        // All three images are built with the same arguments, so their heights can be compared
        // entry by entry below.
        ASSERT_TRUE(terrain.Build(*image, {{0, 0, -100}, 3.0f, 4.0f / 3.0f}));
        const auto [low, high] = std::minmax_element(terrain.m_afHeight.begin(), terrain.m_afHeight.end());
        EXPECT_GT(*high - *low, 80.0f) << "landscape " << choice << " is nearly flat";
        heights.push_back(terrain.m_afHeight);
    }
    // Visits the pairs 0-1, 0-2 and 1-2.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            double difference = 0;
            // Absolute values keep higher and lower places from cancelling out, and dividing by
            // the count gives the mean height difference. The loop takes its length from
            // heights[i], so both grids must have the same size.
            for (std::size_t k = 0; k < heights[i].size(); ++k) difference += std::abs(heights[i][k] - heights[j][k]);
            EXPECT_GT(difference / heights[i].size(), 20.0) << "landscapes " << i << " and " << j << " look alike";
        }
}

}  // namespace
