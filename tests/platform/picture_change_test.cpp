// What a popup sends again of a new picture: only the rectangle round the pixels that
// differ from the shown one, inside the area the frame says it redid.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/picture_change.h"

namespace {

using platform::PixelRect;

constexpr int WIDTH = 8, HEIGHT = 6;

TEST(PictureChange, TheRectangleRoundTheDifferingPixelsInsideTheArea) {
    struct Pixel {
        int x, y;
    };
    const PixelRect whole{0, 0, WIDTH, HEIGHT};
    const struct {
        const char* name;
        std::vector<Pixel> changed;
        PixelRect area;
        PixelRect expected;
    } cases[] = {
        {"nothing differs", {}, whole, {}},
        {"one pixel", {{3, 2}}, whole, {3, 2, 4, 3}},
        {"the corners", {{0, 0}, {WIDTH - 1, HEIGHT - 1}}, whole, whole},
        {"two apart", {{1, 4}, {6, 1}}, whole, {1, 1, 7, 5}},
        {"outside the area", {{0, 0}, {7, 5}}, {1, 1, 7, 5}, {}},
        {"partly outside", {{0, 0}, {5, 3}}, {1, 1, 7, 5}, {5, 3, 6, 4}},
        {"an empty area", {{3, 2}}, {}, {}},
    };
    for (const auto& c : cases) {
        // The new picture has a wider pitch than the shown one, as a surface may.
        constexpr int PITCH = WIDTH + 3;
        std::vector<uint32_t> shown(WIDTH * HEIGHT, 0x00FFFFFF), now(PITCH * HEIGHT, 0x00FFFFFF);
        for (const Pixel& p : c.changed) now[size_t(p.y * PITCH + p.x)] = 0x00102030;
        EXPECT_EQ(platform::ChangedPart(now.data(), PITCH * 4, shown.data(), WIDTH * 4, c.area), c.expected) << c.name;
    }
}

}  // namespace
