/*
 * Covers a picture's non-white pixels with rectangles, row by row. Each row's runs go to the end
 * of the output first and are dropped again if they match the band above, which then grows by one
 * row.
 */
#include "input_region.h"

#include <algorithm>

namespace platform::wayland {

namespace {

bool Solid(uint32_t pixel) { return (pixel & 0x00FFFFFFu) != 0x00FFFFFFu; }

void AddRuns(const uint32_t* row, int width, int y, std::vector<PixelRect>& out) {
    for (int x = 0; x < width;) {
        while (x < width && !Solid(row[x])) ++x;
        if (x == width) break;
        const int start = x;
        while (x < width && Solid(row[x])) ++x;
        // Right and bottom are exclusive: solid pixels 1 and 2 of row 0 give {1, 0, 3, 1}.
        out.push_back({start, y, x, y + 1});
    }
}

}  // namespace

std::vector<PixelRect> SolidRectangles(const uint32_t* pixels, int width, int height, int pitchBytes) {
    std::vector<PixelRect> out;
    size_t band = 0;  // the first rectangle of the last band
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitchBytes));
        const size_t start = out.size();
        AddRuns(row, width, y, out);
        const size_t runs = out.size() - start;
        // The bottom test stops a merge across a blank row: a run in rows 0 and 2 leaves bottom at
        // 1 while y is 2.
        const bool sameRuns =
            start > band && runs == start - band && out[band].bottom == y &&
            std::equal(out.begin() + std::ptrdiff_t(start), out.end(), out.begin() + std::ptrdiff_t(band),
                       [](const PixelRect& a, const PixelRect& b) { return a.left == b.left && a.right == b.right; });
        if (sameRuns) {
            out.resize(start);
            for (size_t i = band; i < start; ++i) ++out[i].bottom;
        } else if (runs > 0) {
            band = start;
        }
    }
    return out;
}

}  // namespace platform::wayland
