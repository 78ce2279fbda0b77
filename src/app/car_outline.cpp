/*
 * Smooths the edge of a picture whose colours lie over white: a pixel whose 3 by 3 neighbourhood
 * is partly covered gets that neighbourhood's weighted mean, the others are copied. SoftenOutline
 * first marks coverage row by row, then blurs only where the marks are mixed, taking the white out
 * before the sum and putting it back after. OutlineReach gives the area such a blur can change.
 */
#include "app/car_outline.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int WEIGHTS[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
constexpr int WEIGHT_SUM = 16;

// The covered colour of a channel: c − 255·(1 − a), which the white under it added.
int Covered(std::uint32_t pixel, int shift) {
    const int alpha = int(pixel >> 24), channel = int((pixel >> shift) & 0xFF);
    // At alpha 128 a channel of 200 holds 127 of white and 73 of colour.
    return std::max(channel - (255 - alpha), 0);
}

}  // namespace

platform::PixelRect OutlineReach(const platform::PixelRect& area, int width, int height) {
    // Growing an empty area by a pixel on each side could make it non-empty.
    if (area.Empty()) return area;
    return platform::Clip({area.left - 1, area.top - 1, area.right + 1, area.bottom + 1}, width, height);
}

// The two buffers must be separate, since neighbours are read from drawn after earlier results
// have gone to picture. Only pixels of the clipped area are written.
void SoftenOutline(const std::uint32_t* drawn, std::uint32_t* picture, int width, int height,
                   const platform::PixelRect& area) {
    const platform::PixelRect r = platform::Clip(area, width, height);
    if (r.Empty()) return;
    // Beyond the picture's edge lies the see-through desktop.
    const auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0x00FFFFFFu : drawn[size_t(y) * width + x];
    };
    // Per row of the area and the rows round it: whether any and whether all of a pixel
    // and its left and right neighbours are covered, so that a pixel's neighbourhood is
    // told mixed from three rows' bytes.
    const int span = r.Width(), rows = r.Height() + 2;
    // Static, so their memory is reused by later calls; two threads must not run this at once.
    static std::vector<std::uint8_t> any, all, covered;
    any.assign(size_t(span) * rows, 0);
    all.assign(size_t(span) * rows, 0);
    covered.resize(size_t(span) + 2);
    for (int row = 0; row < rows; ++row) {
        const int y = r.top - 1 + row;
        // Entry i is column left - 1 + i, so pixel i of the area sits at i + 1, between its
        // neighbours at i and i + 2.
        for (int i = 0; i < span + 2; ++i) covered[size_t(i)] = (at(r.left - 1 + i, y) >> 24) != 0;
        std::uint8_t* anyRow = any.data() + size_t(row) * span;
        std::uint8_t* allRow = all.data() + size_t(row) * span;
        for (int i = 0; i < span; ++i) {
            anyRow[i] = covered[size_t(i)] | covered[size_t(i) + 1] | covered[size_t(i) + 2];
            allRow[i] = covered[size_t(i)] & covered[size_t(i) + 1] & covered[size_t(i) + 2];
        }
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t row = size_t(y - r.top);
        const std::uint8_t *above = any.data() + row * span, *here = above + span, *below = here + span;
        const std::uint8_t *fullAbove = all.data() + row * span, *fullHere = fullAbove + span,
                           *fullBelow = fullHere + span;
        const std::uint32_t* from = drawn + size_t(y) * width;
        std::uint32_t* to = picture + size_t(y) * width;
        for (int i = 0; i < span; ++i) {
            const int x = r.left + i;
            const bool mixed = (above[i] | here[i] | below[i]) && !(fullAbove[i] & fullHere[i] & fullBelow[i]);
            if (!mixed) {
                to[x] = from[x];
                continue;
            }
            int sums[4] = {0, 0, 0, 0};  // the covered channels, then alpha
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint32_t pixel = at(x + dx, y + dy);
                    const int weight = WEIGHTS[dy + 1][dx + 1];
                    for (int c = 0; c < 3; ++c) sums[c] += weight * Covered(pixel, 8 * c);
                    sums[3] += weight * int(pixel >> 24);
                }
            const int alpha = (sums[3] + WEIGHT_SUM / 2) / WEIGHT_SUM;
            std::uint32_t result = std::uint32_t(alpha) << 24;
            for (int c = 0; c < 3; ++c) {
                // For an opaque black pixel with only its left column see-through, alpha is (12 *
                // 255 + 8) / 16 = 191, the covered colour is 0 and the channel becomes 0 + 64 =
                // 64.
                const int channel = (sums[c] + WEIGHT_SUM / 2) / WEIGHT_SUM + (255 - alpha);
                result |= std::uint32_t(std::min(channel, 255)) << (8 * c);
            }
            to[x] = result;
        }
    }
}
