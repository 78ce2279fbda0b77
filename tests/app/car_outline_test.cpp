// The car's outline softened: only where car and see-through meet, with the coverage and
// covered colour of the neighbourhood, and redone in part as it would be whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/car_outline.h"

namespace {

constexpr uint32_t CLEAR = 0x00FFFFFF;  // what the car pass clears to
constexpr int SIZE = 12;

// A picture with a car of the colour in the rectangle, see-through elsewhere.
std::vector<uint32_t> Drawn(const platform::PixelRect& car, uint32_t colour) {
    std::vector<uint32_t> pixels(SIZE * SIZE, CLEAR);
    for (int y = car.top; y < car.bottom; ++y)
        for (int x = car.left; x < car.right; ++x) pixels[y * SIZE + x] = colour;
    return pixels;
}

std::vector<uint32_t> Softened(const std::vector<uint32_t>& drawn, const platform::PixelRect& area) {
    std::vector<uint32_t> picture(SIZE * SIZE, 0x12345678u);
    SoftenOutline(drawn.data(), picture.data(), SIZE, SIZE, area);
    return picture;
}

TEST(CarOutline, SoftensOnlyWhereCarAndSeeThroughMeet) {
    const platform::PixelRect whole{0, 0, SIZE, SIZE};
    // A black car from (3, 3) to (8, 8): over white, a coverage a shows 255 − a.
    const std::vector<uint32_t> picture = Softened(Drawn({3, 3, 8, 8}, 0xFF000000u), whole);
    const auto at = [&](int x, int y) { return picture[y * SIZE + x]; };
    EXPECT_EQ(at(5, 5), 0xFF000000u) << "inside";
    EXPECT_EQ(at(0, 0), CLEAR) << "far outside";
    EXPECT_EQ(at(5, 2), 0x40BFBFBFu) << "above a straight edge: a quarter covered";
    EXPECT_EQ(at(5, 3), 0xBF404040u) << "on a straight edge: three quarters";
    EXPECT_EQ(at(3, 3), 0x8F707070u) << "a corner: nine sixteenths";
    EXPECT_EQ(at(2, 2), 0x10EFEFEFu) << "diagonally off a corner: one sixteenth";

    // A coloured half-covered pixel keeps its covered colour: half of pure red over white
    // is (255, 128, 128); beside see-through it is a quarter covered, (255, 191, 191).
    const std::vector<uint32_t> half = Softened(Drawn({5, 5, 6, 6}, 0x80FF8080u), whole);
    EXPECT_EQ(half[5 * SIZE + 5], 0x20FFDFDFu);

    // The picture's own edge counts as see-through; outside the area nothing is written.
    const std::vector<uint32_t> edge = Softened(Drawn(whole, 0xFF000000u), {0, 0, 6, SIZE});
    EXPECT_EQ(edge[0], 0x8F707070u);
    EXPECT_EQ(edge[5 * SIZE + 5], 0xFF000000u);
    EXPECT_EQ(edge[5 * SIZE + 6], 0x12345678u);
}

TEST(CarOutline, RedoneWhereTheCarChangedItMatchesTheWholeSoftened) {
    std::vector<uint32_t> drawn = Drawn({2, 2, 9, 7}, 0xFF204060u);
    const platform::PixelRect whole{0, 0, SIZE, SIZE};
    std::vector<uint32_t> picture(SIZE * SIZE);
    SoftenOutline(drawn.data(), picture.data(), SIZE, SIZE, whole);
    // A part moves out of the car's edge: redone within reach of where it changed.
    const platform::PixelRect moved{6, 6, 8, 10};
    for (int y = moved.top; y < moved.bottom; ++y)
        for (int x = moved.left; x < moved.right; ++x) drawn[y * SIZE + x] = 0xFF806040u;
    SoftenOutline(drawn.data(), picture.data(), SIZE, SIZE, OutlineReach(moved, SIZE, SIZE));
    EXPECT_EQ(picture, Softened(drawn, whole));
    EXPECT_EQ(OutlineReach({0, 3, 4, SIZE}, SIZE, SIZE), (platform::PixelRect{0, 2, 5, SIZE}));
    EXPECT_TRUE(OutlineReach({}, SIZE, SIZE).Empty());
}

}  // namespace
