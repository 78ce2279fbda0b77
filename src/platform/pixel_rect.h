// A rectangle of a picture in pixels, rows counted from the top; right and bottom are
// one past the last column and row.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Whether the two share a pixel.
inline bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The part of the rectangle inside a picture of the given size.
inline PixelRect Clip(const PixelRect& r, int width, int height) {
    PixelRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    return c.Empty() ? PixelRect{} : c;
}

// The smallest rectangle covering the rectangle's pixels in a picture the factor times as
// large (a factor below 1 for a smaller one), kept within the range of int.
inline PixelRect ScaleOut(const PixelRect& r, double factor) {
    const auto edge = [factor](int value, bool up) {
        const double scaled = up ? std::ceil(value * factor) : std::floor(value * factor);
        return int(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
    };
    return {edge(r.left, false), edge(r.top, false), edge(r.right, true), edge(r.bottom, true)};
}

}  // namespace platform
