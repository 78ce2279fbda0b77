#include "platform/picture_change.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

const uint32_t* Row(const uint32_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitchBytes));
}

}  // namespace

PixelRect ChangedPart(const uint32_t* now, int nowPitchBytes, const uint32_t* shown, int shownPitchBytes,
                      const PixelRect& area) {
    PixelRect part{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* a = Row(now, nowPitchBytes, y);
        const uint32_t* b = Row(shown, shownPitchBytes, y);
        if (std::memcmp(a + area.left, b + area.left, size_t(area.Width()) * 4) == 0) continue;
        int left = area.left, right = area.right;
        while (a[left] == b[left]) ++left;
        while (a[right - 1] == b[right - 1]) --right;
        part = {std::min(part.left, left), std::min(part.top, y), std::max(part.right, right), y + 1};
    }
    return part.Empty() ? PixelRect{} : part;
}

}  // namespace platform
