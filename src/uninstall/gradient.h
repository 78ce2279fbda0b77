#pragma once

#include <cstdint>
#include <vector>

// One horizontal band of the background: rows [top, bottom) over the full width.
struct GradientBand {
    int top;
    int bottom;
    std::uint8_t blue;
};

inline constexpr int GRADIENT_BANDS = 256;

// 256 bands from full blue at the top to black at the bottom; on windows lower than 256
// rows some bands are empty. Band i ends where band i + 1 starts.
std::vector<GradientBand> GradientBands(int height);
