// The car's outline softened where the desktop blends the popups. One sample a pixel
// leaves the outline in steps; four samples smooth it but make llvmpipe draw the car
// about three times as dearly. Softening only the pixels where car and see-through meet
// costs a fraction of a millisecond and leaves the inside of the car as sharp as drawn.
#pragma once

#include <cstdint>

#include "platform/pixel_rect.h"

// Grows the rectangle by the reach of the softening.
platform::PixelRect OutlineReach(const platform::PixelRect& area, int width, int height);

// Writes into the area of the picture the drawn pixels, laid over white (colour c of
// coverage a is k·a + 255·(1 − a), a in the top byte), with the outline softened: a pixel
// whose 3 × 3 neighbourhood holds both see-through (a = 0) and drawn pixels takes that
// neighbourhood's tent-weighted average of coverage and covered colour. Every other pixel
// is copied. The drawn pixels must hold one more pixel round the area (clipped to the
// picture); both have the picture's size and pitch.
void SoftenOutline(const std::uint32_t* drawn, std::uint32_t* picture, int width, int height,
                   const platform::PixelRect& area);
