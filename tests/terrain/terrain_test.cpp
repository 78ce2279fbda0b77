// The terrain height field: the choice of image, sampling the blue channel, the one
// smoothing pass and the cells in front of the start-up camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "terrain/terrain.h"

namespace {

namespace fs = std::filesystem;
using platform::Image;
using platform::Vector3;

const TerrainView START_UP_VIEW{{0, 0, -100}, 3.0f, 4.0f / 3.0f};

// Blue carries the height; red and green differ so that a wrong channel shows.
Image Uniform(int width, int height, std::uint8_t blue) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 3;
        image.rgba[i + 1] = 250;
        image.rgba[i + 2] = blue;
        image.rgba[i + 3] = 255;
    }
    return image;
}

void SetBlue(Image& image, int column, int row, std::uint8_t blue) {
    image.rgba[(std::size_t(row) * image.width + column) * 4 + 2] = blue;
}

TEST(Terrain, FlatImageGivesOneTiltedPlane) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Build(Uniform(100, 100, 128), START_UP_VIEW));
    const TerrainPlane reference = terrain.Cell(0, 0).planes[0];
    EXPECT_NEAR(reference.n.x, 0.0f, 1e-4f);
    EXPECT_NEAR(reference.n.y, 0.9417f, 1e-4f);
    EXPECT_NEAR(reference.n.z, -0.3363f, 1e-4f);
    for (const TerrainCell& cell : terrain.m_aCell) {
        for (const TerrainPlane& plane : cell.planes) {
            EXPECT_NEAR(plane.n.y, reference.n.y, 2e-3f);
            EXPECT_NEAR(plane.n.z, reference.n.z, 2e-3f);
        }
        for (const Vector3& corner : cell.corners)
            EXPECT_NEAR(platform::Dot(reference.n, corner) + reference.d, 0.0f, 0.05f);
    }
}

TEST(Terrain, FarRowLiesFarAndNearRowNear) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Build(Uniform(120, 110, 128), START_UP_VIEW));
    EXPECT_NEAR(terrain.Cell(40, 0).corners[0].z, 3991.0f, 1.0f);
    EXPECT_NEAR(terrain.Cell(40, 98).corners[2].z, 17.7f, 0.1f);
    // Columns run from left to right across the view.
    EXPECT_LT(terrain.Cell(0, 50).corners[0].x, 0.0f);
    EXPECT_GT(terrain.Cell(98, 50).corners[1].x, 0.0f);
}

TEST(Terrain, SmoothingRunsInPlaceInThePassDirection) {
    Image image = Uniform(100, 100, 0);
    SetBlue(image, 50, 50, 255);
    CTerrain terrain;
    ASSERT_TRUE(terrain.Build(image, START_UP_VIEW));
    // The first sample of the pass to reach the pixel sees it alone ...
    EXPECT_FLOAT_EQ(terrain.Height(49, 49), 255.0f / 9);
    // ... its right neighbour also sees that sample's new value.
    EXPECT_FLOAT_EQ(terrain.Height(50, 49), (255.0f + 255.0f / 9) / 9);
    EXPECT_GT(terrain.Height(50, 50), 0.0f);
    EXPECT_LT(terrain.Height(50, 50), 255.0f / 9 * 2);
    // The spread runs right and down through what is smoothed later, never back.
    EXPECT_GT(terrain.Height(70, 50), 0.0f);
    EXPECT_GT(terrain.Height(50, 70), 0.0f);
    EXPECT_EQ(terrain.Height(48, 48), 0.0f);
    EXPECT_EQ(terrain.Height(20, 50), 0.0f);
    EXPECT_EQ(terrain.Height(50, 48), 0.0f);

    // The border keeps its samples.
    Image border = Uniform(100, 100, 0);
    SetBlue(border, 0, 10, 200);
    ASSERT_TRUE(terrain.Build(border, START_UP_VIEW));
    EXPECT_EQ(terrain.Height(0, 10), 200.0f);
    EXPECT_FLOAT_EQ(terrain.Height(1, 9), 200.0f / 9);
}

TEST(Terrain, SegmentMeetsPlane) {
    Vector3 point;
    EXPECT_EQ(IntersectSegmentPlane({0, 1, 0}, {0, -30, 0}, {0, 0, 0}, {0, -60, 0}, &point), 1);
    EXPECT_NEAR(point.y, -30.0f, 1e-5f);
    EXPECT_EQ(IntersectSegmentPlane({0, 1, 0}, {0, -30, 0}, {0, 0, 0}, {1, -1, 3}, &point), 0);
    EXPECT_NEAR(point.z, 90.0f, 1e-3f);
    EXPECT_EQ(IntersectSegmentPlane({0, 1, 0}, {0, -30, 0}, {0, 0, 0}, {1, 0, 3}, &point), -1);
}

// The choice picks the image, looked up in the working folder.
TEST(Terrain, ChoiceSelectsTheImageAndBadImagesLeaveZeros) {
    std::string pattern = (fs::temp_directory_path() / "zephra-terrain.XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    platform::SavePng("height_1.png", Uniform(100, 100, 10));
    platform::SavePng("height_2.png", Uniform(128, 100, 20));
    platform::SavePng("height_3.png", Uniform(100, 128, 30));
    const std::pair<int, float> cases[] = {{0, 10}, {1, 20}, {2, 30}, {7, 30}, {-1, 30}};
    for (const auto& [choice, height] : cases) {
        CTerrain terrain;
        terrain.Load(choice, START_UP_VIEW);
        EXPECT_EQ(terrain.Height(0, 0), height) << choice;
        EXPECT_EQ(terrain.Height(55, 44), height) << choice;
    }
    EXPECT_STREQ(TerrainImageName(7), "height_3.png");

    platform::SavePng("height_1.png", Uniform(99, 100, 10));  // too small
    platform::WriteFileBytes("height_2.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    fs::remove("height_3.png");
    for (int choice : {0, 1, 2}) {
        CTerrain terrain;
        terrain.Load(choice, START_UP_VIEW);
        EXPECT_EQ(terrain.Height(50, 50), 0.0f) << choice;
        EXPECT_EQ(terrain.Cell(50, 50).corners[3].z, 0.0f) << choice;
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}

}  // namespace
