// The parked car's pictures on the turntable, kept by the turntable's angle in steps of
// 2.25 degrees, so that from its second turn the car costs a copy instead of a render. At
// the turntable's pace of a turn in 7.9 s that is twenty pictures a second, as often as
// an eye follows the slow turn and the gauges are redrawn. The
// pictures hold for one setting of everything else (camera, car place, parts, size); a
// new setting drops them all. The memory they take is bounded: past the bound, steps are
// drawn as before and not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/pass_inputs.h"
#include "platform/device.h"
#include "platform/maths.h"
#include "platform/pixel_rect.h"

inline constexpr int TURNTABLE_STEPS = 160;
inline constexpr size_t TURNTABLE_CACHE_BYTES = 6u << 20;

// A picture as the runs of see-through pixels and of the car's pixels along each row,
// then the car's pixels, packed.
struct TurntablePicture {
    platform::PixelRect rect;          // where in the popup's picture the car lies
    std::uint32_t unpackedBytes = 0;   // the runs and the car's pixels before packing
    std::uint32_t carPixels = 0;
    std::vector<std::uint8_t> packed;
};

struct TurntableCache {
    PassInputs setting;  // everything but the turn, as the pictures were drawn for
    std::unordered_map<int, TurntablePicture> pictures;
    size_t bytes = 0;
    std::vector<std::uint8_t> unpacked;  // room to unpack one picture in, kept between frames
    // Set when the last picture is kept; the first picture shown then hands back to the
    // system what drawing the turn took (the renderer frees a frame's memory only once it
    // has drawn the next one).
    bool returnFreeMemory = false;
};

// The step of the turntable a car root matrix shows, when it is a pure turn about the
// vertical (the turntable's own motion); none while the car leans.
std::optional<int> TurntableStep(const platform::Matrix& root);
// The root matrix turned exactly to the step, in the same place.
platform::Matrix TurntableRotation(int step, const platform::Matrix& root);

// Keeps the cache for the setting: a different one drops every picture.
void UseSetting(TurntableCache& cache, const PassInputs& setting);
void DropPictures(TurntableCache& cache);

// Keeps the rectangle of the picture for the step, unless the bound is reached.
void KeepPicture(TurntableCache& cache, int step, const platform::Surface& picture, const platform::PixelRect& rect);
// Writes the step's picture into its rectangle of the surface (the rest of the surface is
// left alone); false when the step is not kept or its packed bytes do not unpack.
bool ShowPicture(TurntableCache& cache, int step, platform::Surface& picture, platform::PixelRect& rect);
