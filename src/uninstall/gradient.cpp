#include "uninstall/gradient.h"

#include <cmath>

std::vector<GradientBand> GradientBands(int height)
{
    // Single precision on purpose: the band edges are where this rounding puts them.
    const float fBandHeight = static_cast<float>(height) / GRADIENT_BANDS;
    std::vector<GradientBand> bands;
    bands.reserve(GRADIENT_BANDS);
    for (int i = 0; i < GRADIENT_BANDS; ++i) {
        bands.push_back({static_cast<int>(std::floor(i * fBandHeight)),
                         static_cast<int>(std::floor((i + 1) * fBandHeight)),
                         static_cast<std::uint8_t>(255 - i)});
    }
    return bands;
}
