// What a popup's new picture changes in the one it shows, so that a backend sends the
// window system only that.
#pragma once

#include <cstdint>

#include "platform/pixel_rect.h"

namespace platform {

// The smallest rectangle inside the area that holds every pixel where the two pictures of
// the same size differ; empty when none does. Pitches are in bytes.
PixelRect ChangedPart(const uint32_t* now, int nowPitchBytes, const uint32_t* shown, int shownPitchBytes,
                      const PixelRect& area);

}  // namespace platform
