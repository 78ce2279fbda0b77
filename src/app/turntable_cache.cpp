/*
 * Stores drawn pictures of the turning car and copies them back when the same turntable step comes
 * round again. TurntableStep finds the step nearest to the car's matrix, and TurntableRotation
 * gives the exact matrix for that step, so that a picture belongs to its step and not to some
 * angle near it. Call UseSetting before keeping or showing a picture, since neither of those
 * compares settings. KeepPicture packs the differences between neighbouring pixels, and
 * ShowPicture unpacks and sums them.
 */
#include "app/turntable_cache.h"

#include <cmath>

#include "platform/compression.h"

namespace {

constexpr float STEP_ANGLE = 2 * platform::PI / TURNTABLE_STEPS;
constexpr uint32_t SEE_THROUGH = 0x00FFFFFF;  // what the car pass clears to

uint32_t* Row(platform::Surface& picture, int y) { return picture.Pixels() + size_t(y) * picture.Desc().width; }

}  // namespace

std::optional<int> TurntableStep(const platform::Matrix& root) {
    const auto& m = root.m;
    // Upright: the up row is the vertical and the forward row lies flat.
    if (std::fabs(m[1][0]) > 1e-4f || std::fabs(m[1][2]) > 1e-4f || std::fabs(m[2][1]) > 1e-4f || m[1][1] <= 0)
        return std::nullopt;
    // atan2 gives -pi to pi, so the rounded step lies between -120 and 120. Negative steps move up
    // by a full turn: -1.5 degrees is step -1 and becomes 239, and a half turn is 120 from either
    // side.
    const float angle = std::atan2(m[2][0], m[2][2]);
    const int step = int(std::lround(angle / STEP_ANGLE)) % TURNTABLE_STEPS;
    return step < 0 ? step + TURNTABLE_STEPS : step;
}

platform::Matrix TurntableRotation(int step, const platform::Matrix& root) {
    // The length of the up row is taken as the scale of all three axes. The bottom row, which
    // holds the place, is copied over unchanged.
    const float scale = platform::Length(platform::Vector3{root.m[1][0], root.m[1][1], root.m[1][2]});
    platform::Matrix turned = platform::MatrixScaling(scale, scale, scale) * platform::MatrixRotationY(step * STEP_ANGLE);
    for (int c = 0; c < 4; ++c) turned.m[3][c] = root.m[3][c];
    return turned;
}

void UseSetting(TurntableCache& cache, const PassInputs& setting) {
    // The stored setting is not refreshed on a match, so many tiny changes cannot creep past the
    // tolerance unnoticed.
    if (SameInputs(cache.setting, setting)) return;
    // Dropping also clears the setting, so the new one must be stored afterwards.
    DropPictures(cache);
    cache.setting = setting;
}

void DropPictures(TurntableCache& cache) {
    cache.pictures.clear();
    cache.bytes = 0;
    cache.setting.Clear();
}

void KeepPicture(TurntableCache& cache, int step, const platform::Surface& picture, const platform::PixelRect& rect) {
    // The bound is tested before the picture is added, so the last one kept may pass it by its own
    // packed size. A step that is already kept is not replaced.
    if (cache.pictures.count(step) || cache.bytes >= TURNTABLE_CACHE_BYTES) return;
    // Each channel (the coverage too) as its difference to the pixel on the left (see-through
    // white before the row): smooth shading becomes small, repeating numbers, which pack a
    // fifth smaller.
    std::vector<uint8_t> rows;
    rows.reserve(size_t(rect.Width()) * rect.Height() * 4);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* row = picture.Pixels() + size_t(y) * picture.Desc().width;
        uint32_t left = SEE_THROUGH;
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t p = row[x];
            // Differences wrap at 256: going from 0xF0 to 0x10 is stored as 0x20, and 0xF0 + 0x20
            // cut to a byte is 0x10 again.
            for (int shift = 0; shift < 32; shift += 8) rows.push_back(uint8_t((p >> shift) - (left >> shift)));
            left = p;
        }
    }
    TurntablePicture kept{rect, platform::PackBytes(rows)};
    // An empty result for a rectangle with pixels counts as failed packing; the step is simply not
    // kept.
    if (kept.packed.empty() && !rows.empty()) return;
    cache.bytes += kept.packed.size();
    cache.pictures.emplace(step, std::move(kept));
}

bool ShowPicture(const TurntableCache& cache, int step, platform::Surface& picture, platform::PixelRect& rect) {
    auto found = cache.pictures.find(step);
    if (found == cache.pictures.end()) return false;
    const TurntablePicture& kept = found->second;
    // Static to reuse its memory from call to call, so two threads must not show pictures at the
    // same time.
    static std::vector<uint8_t> rows;
    rows.resize(size_t(kept.rect.Width()) * kept.rect.Height() * 4);
    // The surface is still untouched here, so after a failure the caller can draw the step as if
    // it were not kept.
    if (!platform::UnpackBytes(kept.packed, rows)) return false;
    const uint8_t* p = rows.data();
    for (int y = kept.rect.top; y < kept.rect.bottom; ++y) {
        uint32_t* row = Row(picture, y);
        uint32_t left = SEE_THROUGH;
        for (int x = kept.rect.left; x < kept.rect.right; ++x, p += 4) {
            uint32_t pixel = 0;
            for (int i = 0; i < 4; ++i) pixel |= uint32_t(uint8_t((left >> (8 * i)) + p[i])) << (8 * i);
            row[x] = left = pixel;
        }
    }
    rect = kept.rect;
    return true;
}
