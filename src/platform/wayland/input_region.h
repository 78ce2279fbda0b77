// Where a popup's picture takes the pointer: its pixels that are not white, as rectangles
// a compositor takes for a region.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_rect.h"

namespace platform::wayland {

// Rows of runs of non-white pixels (whatever their alpha), a run that repeats the row
// above widening that row's rectangle instead of starting its own. Pitch in bytes.
std::vector<PixelRect> SolidRectangles(const uint32_t* pixels, int width, int height, int pitchBytes);

}  // namespace platform::wayland
