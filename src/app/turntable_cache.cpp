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
    std::vector<uint8_t> rows;
    rows.reserve(size_t(rect.Width()) * rect.Height() * 3);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* row = picture.Pixels() + size_t(y) * picture.Desc().width;
        for (int x = rect.left; x < rect.right; ++x)
            rows.insert(rows.end(), {uint8_t(row[x]), uint8_t(row[x] >> 8), uint8_t(row[x] >> 16)});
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
        for (int x = kept.rect.left; x < kept.rect.right; ++x, p += 3)
            row[x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    rect = kept.rect;
    return true;
}
