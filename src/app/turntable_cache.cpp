#include "app/turntable_cache.h"

#include <cmath>

#include "platform/compression.h"

namespace {

constexpr float STEP_ANGLE = 2 * platform::PI / TURNTABLE_STEPS;

uint32_t* Row(platform::Surface& picture, int y) { return picture.Pixels() + size_t(y) * picture.Desc().width; }

}  // namespace

std::optional<int> TurntableStep(const platform::Matrix& root) {
    const auto& m = root.m;
    // Upright: the up row is the vertical and the forward row lies flat.
    if (std::fabs(m[1][0]) > 1e-4f || std::fabs(m[1][2]) > 1e-4f || std::fabs(m[2][1]) > 1e-4f || m[1][1] <= 0)
        return std::nullopt;
    const float angle = std::atan2(m[2][0], m[2][2]);
    const int step = int(std::lround(angle / STEP_ANGLE)) % TURNTABLE_STEPS;
    return step < 0 ? step + TURNTABLE_STEPS : step;
}

platform::Matrix TurntableRotation(int step, const platform::Matrix& root) {
    const float scale = platform::Length(platform::Vector3{root.m[1][0], root.m[1][1], root.m[1][2]});
    platform::Matrix turned = platform::MatrixScaling(scale, scale, scale) * platform::MatrixRotationY(step * STEP_ANGLE);
    for (int c = 0; c < 4; ++c) turned.m[3][c] = root.m[3][c];
    return turned;
}

void UseSetting(TurntableCache& cache, const PassInputs& setting) {
    if (SameInputs(cache.setting, setting)) return;
    DropPictures(cache);
    cache.setting = setting;
}

void DropPictures(TurntableCache& cache) {
    cache.pictures.clear();
    cache.bytes = 0;
    cache.setting.Clear();
}

void KeepPicture(TurntableCache& cache, int step, const platform::Surface& picture, const platform::PixelRect& rect) {
    if (cache.pictures.count(step) || cache.bytes >= TURNTABLE_CACHE_BYTES) return;
    // Each channel as its difference to the pixel on the left (white before the row):
    // smooth shading becomes small, repeating numbers, which pack a fifth smaller.
    std::vector<uint8_t> rows;
    rows.reserve(size_t(rect.Width()) * rect.Height() * 3);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* row = picture.Pixels() + size_t(y) * picture.Desc().width;
        uint32_t left = 0x00FFFFFF;
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t p = row[x];
            rows.insert(rows.end(), {uint8_t(p - left), uint8_t((p >> 8) - (left >> 8)),
                                     uint8_t((p >> 16) - (left >> 16))});
            left = p;
        }
    }
    TurntablePicture kept{rect, platform::PackBytes(rows)};
    if (kept.packed.empty() && !rows.empty()) return;
    cache.bytes += kept.packed.size();
    cache.pictures.emplace(step, std::move(kept));
}

bool ShowPicture(const TurntableCache& cache, int step, platform::Surface& picture, platform::PixelRect& rect) {
    auto found = cache.pictures.find(step);
    if (found == cache.pictures.end()) return false;
    const TurntablePicture& kept = found->second;
    static std::vector<uint8_t> rows;
    rows.resize(size_t(kept.rect.Width()) * kept.rect.Height() * 3);
    if (!platform::UnpackBytes(kept.packed, rows)) return false;
    const uint8_t* p = rows.data();
    for (int y = kept.rect.top; y < kept.rect.bottom; ++y) {
        uint32_t* row = Row(picture, y);
        uint8_t b = 0xFF, g = 0xFF, r = 0xFF;
        for (int x = kept.rect.left; x < kept.rect.right; ++x, p += 3) {
            b = uint8_t(b + p[0]);
            g = uint8_t(g + p[1]);
            r = uint8_t(r + p[2]);
            row[x] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
        }
    }
    rect = kept.rect;
    return true;
}
