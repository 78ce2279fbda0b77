// The shape that makes a popup's white see-through: a mask of its picture's non-white
// pixels sent as the window's shape, and the picture's colours as each way of showing it
// wants them.
#include "window_x11.h"

#include <X11/extensions/shape.h>

#include <algorithm>

namespace platform::x11 {

namespace {

void SetMaskBit(uint8_t* bits, int x, uint32_t pixel) {
    const uint8_t bit = uint8_t(1u << (x & 7));
    if ((pixel & 0x00FFFFFFu) != 0x00FFFFFFu)
        bits[x >> 3] |= bit;
    else
        bits[x >> 3] &= uint8_t(~bit);
}

}  // namespace

// One bit per pixel, least significant bit first, rows padded to whole bytes; only the
// rows and columns of the area are worked out again.
void UpdateShapeMask(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                     const PixelRect& area) {
    const int rowBytes = (width + 7) / 8;
    window.mask.resize(size_t(rowBytes) * height);
    window.maskWidth = width;
    window.maskHeight = height;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint8_t* bits = window.mask.data() + size_t(y) * rowBytes;
        int x = area.left;
        for (; x < area.right && (x & 7); ++x) SetMaskBit(bits, x, row[x]);
        // Whole bytes at a time, which the compiler turns into vector code.
        for (; x + 8 <= area.right; x += 8) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k) byte |= uint8_t(((row[x + k] & 0x00FFFFFFu) != 0x00FFFFFFu) << k);
            bits[x >> 3] = byte;
        }
        for (; x < area.right; ++x) SetMaskBit(bits, x, row[x]);
    }
}

namespace {

// The runs of set bits along a row of the mask, as one-row rectangles.
void AddRowRuns(const uint8_t* bits, int rowBytes, short y, std::vector<XRectangle>& out) {
    bool inside = false;
    int start = 0;
    for (int i = 0; i < rowBytes; ++i) {
        const uint8_t byte = bits[i];
        if (byte == (inside ? 0xFF : 0x00)) continue;
        for (int k = 0; k < 8; ++k) {
            if (bool(byte >> k & 1) == inside) continue;
            const int x = i * 8 + k;
            if (inside) out.push_back({short(start), y, static_cast<unsigned short>(x - start), 1});
            start = x;
            inside = !inside;
        }
    }
    if (inside) out.push_back({short(start), y, static_cast<unsigned short>(rowBytes * 8 - start), 1});
}

// The mask as rectangles in the bands the server keeps regions in: a row whose runs are
// those of the row above widens its band instead of starting one.
void ShapeRectangles(const std::vector<uint8_t>& mask, int rowBytes, int height, std::vector<XRectangle>& out) {
    out.clear();
    size_t band = 0;  // the first rectangle of the last band
    for (int y = 0; y < height; ++y) {
        const size_t row = out.size();
        AddRowRuns(mask.data() + size_t(y) * rowBytes, rowBytes, short(y), out);
        const size_t runs = out.size() - row, bandRuns = row - band;
        const bool sameRuns =
            row > band && runs == bandRuns && out[band].y + out[band].height == y &&
            std::equal(out.begin() + std::ptrdiff_t(row), out.end(), out.begin() + std::ptrdiff_t(band),
                       [](const XRectangle& a, const XRectangle& b) { return a.x == b.x && a.width == b.width; });
        if (sameRuns) {
            out.resize(row);
            for (size_t i = band; i < row; ++i) ++out[i].height;
        } else if (runs > 0) {
            band = row;
        }
    }
}

}  // namespace

// Sends the mask as the window's shape of the kind, unless the server has it already: the
// mask is compared with the one last sent as it is, and only a changed one is turned into
// rectangles. As banded rectangles it is a request of a few kilobytes the server takes as
// it is; a mask too ragged for one request goes as a bitmap, which the server must scan.
void ApplyShape(Window& window, int kind, int width, int height) {
    if (kind == window.shapeKind && window.mask == window.shape) return;
    const int rowBytes = (width + 7) / 8;
    std::vector<XRectangle> rectangles;
    ShapeRectangles(window.mask, rowBytes, height, rectangles);
    const long extended = XExtendedMaxRequestSize(window.display);
    const long requestWords = extended > 0 ? extended : XMaxRequestSize(window.display);
    if (4 + 2 * long(rectangles.size()) <= requestWords) {
        XShapeCombineRectangles(window.display, window.xid, kind, 0, 0, rectangles.data(), int(rectangles.size()),
                                ShapeSet, YXBanded);
    } else {
        Pixmap bitmap =
            XCreateBitmapFromData(window.display, window.xid, reinterpret_cast<const char*>(window.mask.data()),
                                  unsigned(width), unsigned(height));
        XShapeCombineMask(window.display, window.xid, kind, 0, 0, bitmap, ShapeSet);
        XFreePixmap(window.display, bitmap);
    }
    window.shape = window.mask;
    window.shapeKind = kind;
}

// The picture's colours are laid over white: c = k·a + 255·(1 − a) for a colour k of
// coverage a. The compositor wants k·a, which is c − (255 − a).
void PremultiplyOverWhite(const uint32_t* pixels, int pitchBytes, const PixelRect& area, uint32_t* out,
                          int outPitchBytes) {
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint32_t* to = Row(out, outPitchBytes, y);
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t pixel = row[x], alpha = pixel >> 24, lift = 255 - alpha;
            uint32_t result = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t channel = (pixel >> shift) & 0xFF;
                result |= (channel > lift ? channel - lift : 0) << shift;
            }
            to[x] = result;
        }
    }
}

// A shape shows a pixel whole or not at all, so a pixel it keeps shows its own colour
// rather than the white it was laid over: k = (c − (255 − a)) / a.
void UnblendFromWhite(const uint32_t* pixels, int pitchBytes, const PixelRect& area, uint32_t* out, int outPitchBytes) {
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint32_t* to = Row(out, outPitchBytes, y);
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t pixel = row[x], alpha = pixel >> 24, lift = 255 - alpha;
            if (alpha == 0 || alpha == 255) {
                to[x] = pixel;
                continue;
            }
            uint32_t result = 0xFFu << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t channel = (pixel >> shift) & 0xFF;
                const uint32_t own = channel > lift ? ((channel - lift) * 255 + alpha / 2) / alpha : 0;
                result |= std::min(own, 255u) << shift;
            }
            // Still a pixel of the shape: a colour that comes out white keeps its picture's.
            to[x] = (result & 0x00FFFFFFu) == 0x00FFFFFFu ? pixel : result;
        }
    }
}

}  // namespace platform::x11
