// The gauge figures: needle corners for a quarter and half turn, counters for 1234 (whose
// leading 12 samples past the digit strip) and 01234. Positions are pixel edges: the
// figures' Direct3D-style numbers plus one half.
#include <gtest/gtest.h>

#include "widgets/gauge_figures.h"

namespace widgets {
namespace {

void ExpectCorner(const platform::DrawVertex& v, float x, float y, float u, float w) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.u, u / 512.0f, 1e-6);
    EXPECT_NEAR(v.v, w / 512.0f, 1e-6);
}

TEST(GaugeFigures, NeedlePointsUpRightAndDown) {
    // The compass needle: 7 × 100 at (0, 0), pivot (317, 177), tail 0.5, scale 0.72.
    const NeedleShape compass{0, 0, 7, 100, 317, 177, 0.5f, 0.72f};
    const Rect texels{110, 100, 125, 200};
    const float W = 7 * 0.72f, L = 100 * 0.72f, P = L * 0.5f;
    struct Case {
        float turns, dx, dy;  // the direction the tip points in
    } cases[] = {{0.0f, 0, -1}, {0.25f, 1, 0}, {0.5f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const Quad quad = NeedleQuad(compass, c.turns, texels);
        const float nx = -c.dy, ny = c.dx;  // (cos, sin) of the turn
        const float tx = 317 + (L - P) * c.dx, ty = 177 + (L - P) * c.dy;
        const float bx = 317 - P * c.dx, by = 177 - P * c.dy;
        ExpectCorner(quad[0], tx + W * nx, ty + W * ny, 110, 100);
        ExpectCorner(quad[1], tx - W * nx, ty - W * ny, 125, 100);
        ExpectCorner(quad[2], bx - W * nx, by - W * ny, 125, 200);
        ExpectCorner(quad[3], bx + W * nx, by + W * ny, 110, 200);
        EXPECT_EQ(quad[0].color, NEEDLE_COLOR);
    }
}

TEST(GaugeFigures, ThreeDigitCounterKeepsItsLeadingDigitWhole) {
    const std::vector<Quad> quads = CounterQuads(false, 1234, 271, 82);
    ASSERT_EQ(quads.size(), 3u);
    const float lefts[3] = {-0.5f, 25.5f, 52.5f}, rights[3] = {26.5f, 52.5f, 79.5f};
    const int digits[3] = {12, 3, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectCorner(quads[size_t(i)][0], 271 + lefts[i] + 0.5f, 82, 240 + 27 * digits[i], 87);
        ExpectCorner(quads[size_t(i)][2], 271 + rights[i] + 0.5f, 82 + 22, 267 + 27 * digits[i], 109);
        EXPECT_EQ(quads[size_t(i)][0].color, COUNTER_COLOR);
    }
    EXPECT_GT(quads[0][1].u, 1.0f) << "the hundreds digit 12 samples past the strip";
}

// Its own narrow digits, 12 pixels high inside the counter's window (y 188 to 202).
TEST(GaugeFigures, FiveDigitCounterOf1234ShowsALeadingZero) {
    const std::vector<Quad> quads = CounterQuads(true, 1234, 55, 192);
    ASSERT_EQ(quads.size(), 5u);
    const float lefts[5] = {-0.15f, 7.65f, 15.75f, 23.25f, 31.05f}, rights[5] = {7.95f, 15.75f, 23.85f, 31.35f, 39.15f};
    const int digits[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ExpectCorner(quads[size_t(i)][0], 55 + lefts[i] + 0.5f, 189.5f, 4 + 8 * digits[i], 128);
        ExpectCorner(quads[size_t(i)][2], 55 + rights[i] + 0.5f, 201.5f, 12 + 8 * digits[i], 140);
    }
}

}  // namespace
}  // namespace widgets
