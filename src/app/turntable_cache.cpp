/*
 * Keeps pictures of the car by turntable step in packed form and restores them pixel for pixel.
 * TurntableStep maps a root matrix to a step, and TurntableRotation builds the matrix that stands
 * exactly on it. Pictures carry no mark of their setting, so UseSetting has to run before
 * KeepPicture or ShowPicture when the setting may have changed. KeepPicture writes the runs of all
 * rows and then four channel planes; ShowPicture reads that same layout, so the two must change
 * together. Both work in the cache's one unpacked buffer.
 */
#include "app/turntable_cache.h"

#include <algorithm>
#include <cmath>

#include "platform/compression.h"
#include "platform/free_memory.h"

namespace {

constexpr float STEP_ANGLE = 2 * platform::PI / TURNTABLE_STEPS;
constexpr uint32_t SEE_THROUGH = 0x00FFFFFF;  // what the car pass clears to

uint32_t* Row(platform::Surface& picture, int y) { return picture.Pixels() + size_t(y) * picture.Desc().width; }
const uint32_t* Row(const platform::Surface& picture, int y) {
    return picture.Pixels() + size_t(y) * picture.Desc().width;
}

// The runs along a row alternate, see-through first, and end with the row; each is a
// 16-bit length, low byte first.
void PutRun(std::vector<uint8_t>& out, int length) {
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
}

// Appends the row's runs and returns its count of car pixels. A row of 3 see-through, 2 car and 1
// see-through pixels gives the runs 3, 2, 1, 0 and returns 2; a row that begins with the car
// starts with a run of 0. A run has to fit 16 bits, so the width may be 65535 at most.
int RunsOfRow(const uint32_t* row, int width, std::vector<uint8_t>& runs) {
    int carPixels = 0;
    for (int x = 0; x < width;) {
        const int clear = x;
        while (x < width && row[x] == SEE_THROUGH) ++x;
        const int car = x;
        while (x < width && row[x] != SEE_THROUGH) ++x;
        PutRun(runs, car - clear);
        PutRun(runs, x - car);
        carPixels += x - car;
    }
    return carPixels;
}

// Each channel of a car pixel as its difference to the pixel on its left (see-through
// white at the start of a run), blue and red less green's, and the four channels apart:
// smooth shading becomes small, repeating numbers, which pack about a quarter smaller.
struct Channels {
    uint8_t *blue, *green, *red, *alpha;
};

// Differences wrap modulo 256, and GetPixel's additions wrap back, so nothing is lost. With blue
// going from 90 to 100 and green from 52 to 60, the differences are 10 and 8, and blue is stored
// as 10 - 8 = 2.
void PutPixel(Channels& to, uint32_t pixel, uint32_t left) {
    const uint8_t b = uint8_t(pixel - left), g = uint8_t((pixel >> 8) - (left >> 8)),
                  r = uint8_t((pixel >> 16) - (left >> 16)), a = uint8_t((pixel >> 24) - (left >> 24));
    *to.blue++ = uint8_t(b - g);
    *to.green++ = g;
    *to.red++ = uint8_t(r - g);
    *to.alpha++ = a;
}

// Green is read first because blue and red were stored relative to it.
uint32_t GetPixel(Channels& from, uint32_t left) {
    const uint8_t g = *from.green++;
    const uint8_t b = uint8_t(*from.blue++ + g), r = uint8_t(*from.red++ + g), a = *from.alpha++;
    return uint32_t(uint8_t(left + b)) | uint32_t(uint8_t((left >> 8) + g)) << 8 |
           uint32_t(uint8_t((left >> 16) + r)) << 16 | uint32_t(uint8_t((left >> 24) + a)) << 24;
}

Channels ChannelsAt(uint8_t* first, size_t carPixels) {
    return {first, first + carPixels, first + 2 * carPixels, first + 3 * carPixels};
}

int Run(const uint8_t*& at) {
    const int length = at[0] | at[1] << 8;
    at += 2;
    return length;
}

}  // namespace

std::optional<int> TurntableStep(const platform::Matrix& root) {
    const auto& m = root.m;
    // Upright: the up row is the vertical and the forward row lies flat.
    if (std::fabs(m[1][0]) > 1e-4f || std::fabs(m[1][2]) > 1e-4f || std::fabs(m[2][1]) > 1e-4f || m[1][1] <= 0)
        return std::nullopt;
    // A uniform scale cancels out in the quotient, so the car's size does not matter. The angle
    // lies between -pi and pi, giving steps from -80 to 80; a quarter turn backwards is -40 and
    // becomes step 120.
    const float angle = std::atan2(m[2][0], m[2][2]);
    const int step = int(std::lround(angle / STEP_ANGLE)) % TURNTABLE_STEPS;
    return step < 0 ? step + TURNTABLE_STEPS : step;
}

platform::Matrix TurntableRotation(int step, const platform::Matrix& root) {
    // The length of the up row is the car's scale, which the rebuilt rotation would otherwise
    // lose.
    const float scale = platform::Length(platform::Vector3{root.m[1][0], root.m[1][1], root.m[1][2]});
    platform::Matrix turned = platform::MatrixScaling(scale, scale, scale) * platform::MatrixRotationY(step * STEP_ANGLE);
    for (int c = 0; c < 4; ++c) turned.m[3][c] = root.m[3][c];
    return turned;
}

void UseSetting(TurntableCache& cache, const PassInputs& setting) {
    if (SameInputs(cache.setting, setting)) return;
    // Dropping also clears the setting, so the new one must be stored afterwards.
    DropPictures(cache);
    cache.setting = setting;
}

void DropPictures(TurntableCache& cache) {
    const bool held = !cache.pictures.empty();
    cache.pictures.clear();
    cache.bytes = 0;
    cache.unpacked = {};
    cache.returnFreeMemory = false;
    cache.setting.Clear();
    if (held) platform::ReturnFreeMemory();
}

void KeepPicture(TurntableCache& cache, int step, const platform::Surface& picture, const platform::PixelRect& rect) {
    // The first picture kept for a step stays. The bound is tested before packing, so the last
    // picture kept may carry the total past it.
    if (cache.pictures.count(step) || cache.bytes >= TURNTABLE_CACHE_BYTES) return;
    std::vector<uint8_t>& bytes = cache.unpacked;
    bytes.clear();
    size_t carPixels = 0;
    // The first pass writes the runs and counts the car's pixels; the planes can only be placed
    // once that count is known.
    for (int y = rect.top; y < rect.bottom; ++y)
        carPixels += size_t(RunsOfRow(Row(picture, y) + rect.left, rect.Width(), bytes));
    const size_t runBytes = bytes.size();
    bytes.resize(runBytes + 4 * carPixels);
    // Taken after the resize, which may move the buffer.
    Channels to = ChannelsAt(bytes.data() + runBytes, carPixels);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* row = Row(picture, y);
        uint32_t left = SEE_THROUGH;
        for (int x = rect.left; x < rect.right; ++x) {
            if (row[x] != SEE_THROUGH) PutPixel(to, row[x], left);
            // Also updated on see-through pixels, so each car run starts its differences from
            // SEE_THROUGH, just as ShowPicture does.
            left = row[x];
        }
    }
    TurntablePicture kept{rect, uint32_t(bytes.size()), uint32_t(carPixels), platform::PackBytes(bytes)};
    if (kept.packed.empty()) return;
    cache.bytes += kept.packed.size();
    cache.pictures.emplace(step, std::move(kept));
    // Past either limit no further picture is added, so the flag is raised once per filling of the
    // cache.
    cache.returnFreeMemory = cache.pictures.size() == TURNTABLE_STEPS || cache.bytes >= TURNTABLE_CACHE_BYTES;
}

// The caller's rect is set only on success; a false from inside the row loop or after it can leave
// some rows of the surface already overwritten.
bool ShowPicture(TurntableCache& cache, int step, platform::Surface& picture, platform::PixelRect& rect) {
    auto found = cache.pictures.find(step);
    if (found == cache.pictures.end()) return false;
    const TurntablePicture& kept = found->second;
    // Keeps the start of the planes, counted back from the end of the buffer, from falling before
    // its beginning.
    if (kept.unpackedBytes < 4 * size_t(kept.carPixels)) return false;
    cache.unpacked.resize(kept.unpackedBytes);
    if (!platform::UnpackBytes(kept.packed, cache.unpacked)) return false;
    uint8_t* const first = cache.unpacked.data();
    uint8_t* const pixels = first + kept.unpackedBytes - 4 * size_t(kept.carPixels);
    Channels from = ChannelsAt(pixels, kept.carPixels);
    const uint8_t* run = first;
    size_t left = kept.carPixels;
    const int width = kept.rect.Width();
    for (int y = kept.rect.top; y < kept.rect.bottom; ++y) {
        uint32_t* row = Row(picture, y) + kept.rect.left;
        for (int x = 0; x < width;) {
            // A pair of runs takes four bytes and must end before the planes begin.
            if (run + 4 > pixels) return false;
            const int clear = Run(run), car = Run(run);
            // The see-through run is tested first, so the room left for the car run cannot be
            // negative when it is compared.
            if (clear > width - x || car > width - x - clear || size_t(car) > left) return false;
            std::fill_n(row + x, clear, SEE_THROUGH);
            x += clear;
            uint32_t pixel = SEE_THROUGH;
            for (const int end = x + car; x < end; ++x) row[x] = pixel = GetPixel(from, pixel);
            left -= size_t(car);
        }
    }
    // The runs and the car's pixels must both be used up exactly; a remainder means the data does
    // not match the rectangle.
    if (run != pixels || left != 0) return false;
    if (cache.returnFreeMemory) {
        platform::ReturnFreeMemory();
        cache.returnFreeMemory = false;
    }
    rect = kept.rect;
    return true;
}
