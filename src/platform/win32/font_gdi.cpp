// Fonts through GDI: the system's face for the family (GDI substitutes one where it is
// missing), its glyphs as 65-level coverage bitmaps packed into rows of a 512 × 512 atlas
// of white texels whose alpha is the coverage, kept as that alpha alone until uploaded.
#include "platform/font.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/gpu_texture.h"
#include "wide_text.h"

namespace platform {
namespace {

constexpr int ATLAS_SIZE = 512;
constexpr int PADDING = 1;  // clear texels between glyphs, so that filtering never bleeds
constexpr int GRAY_LEVELS = 64;  // GGO_GRAY8_BITMAP's coverage runs 0 to 64

}  // namespace

// Owns the GDI handles and the state behind a Font. Glyph() fills the atlas through Pack(), which
// widens the dirty range, and Texture() uploads that range and empties it.
struct Font::Impl {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    std::string path, family;
    int pixelHeight = 0, ascent = 0, lineHeight = 0;
    std::unordered_map<char32_t, GlyphInfo> glyphs;
    std::map<std::pair<char32_t, char32_t>, int> kerning;
    std::vector<uint8_t> atlas;  // the alpha of every texel
    // The pen is the top left corner of the next glyph; rowHeight is the tallest glyph in the
    // current row so far.
    int penX = PADDING, penY = PADDING, rowHeight = 0;
    // The range is half open, and empty while dirtyFirst is not below dirtyEnd, as it is at the
    // start.
    int dirtyFirst = ATLAS_SIZE, dirtyEnd = 0;  // atlas rows not yet uploaded
    std::shared_ptr<GpuTexture> texture;

    ~Impl() {
        // Open() can give up half way, so each handle may still be null. GDI does not delete a
        // font that is selected into a device context, so the old one goes back first.
        if (dc) {
            SelectObject(dc, oldFont);
            DeleteDC(dc);
        }
        if (font) DeleteObject(font);
    }

    // Places a bitmap of rows padded to 4 bytes in the atlas; false when it is full.
    bool Pack(const std::vector<uint8_t>& bitmap, int width, int height, GlyphInfo& glyph) {
        // A glyph that would cross the right edge starts a new row below the tallest glyph of this
        // one.
        if (penX + width + PADDING > ATLAS_SIZE) {
            penX = PADDING;
            penY += rowHeight + PADDING;
            rowHeight = 0;
        }
        // The glyph is left untouched on failure, but a row begun above stays begun. A later,
        // lower glyph may still fit.
        if (penY + height + PADDING > ATLAS_SIZE || width + 2 * PADDING > ATLAS_SIZE) return false;
        // A width of 5 gives a pitch of 8: the last 3 bytes of each row are filler and are not
        // copied.
        const int pitch = (width + 3) & ~3;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                // Scales 0..64 to 0..255 with rounding: level 32 gives (8160 + 32) / 64 = 128, and
                // 64 gives 255.
                const int level = std::min<int>(bitmap[size_t(row) * pitch + column], GRAY_LEVELS);
                atlas[size_t(penY + row) * ATLAS_SIZE + size_t(penX + column)] =
                    uint8_t((level * 255 + GRAY_LEVELS / 2) / GRAY_LEVELS);
            }
        // Texture coordinates are fractions of the atlas and frame the glyph without its padding.
        glyph.u0 = float(penX) / ATLAS_SIZE;
        glyph.v0 = float(penY) / ATLAS_SIZE;
        glyph.u1 = float(penX + width) / ATLAS_SIZE;
        glyph.v1 = float(penY + height) / ATLAS_SIZE;
        dirtyFirst = std::min(dirtyFirst, penY);
        dirtyEnd = std::max(dirtyEnd, penY + height);
        penX += width + PADDING;
        rowHeight = std::max(rowHeight, height);
        return true;
    }

    void ReadKerningPairs() {
        // Without a buffer the call only returns the number of pairs.
        const DWORD count = GetKerningPairsW(dc, 0, nullptr);
        if (count == 0) return;
        std::vector<KERNINGPAIR> pairs(count);
        const DWORD got = GetKerningPairsW(dc, count, pairs.data());
        for (DWORD i = 0; i < got; ++i)
            kerning[{char32_t(pairs[i].wFirst), char32_t(pairs[i].wSecond)}] = pairs[i].iKernAmount;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const std::string& family, int pixelHeight, int weight) {
    pixelHeight = std::clamp(pixelHeight, 4, 256);
    auto impl = std::make_unique<Impl>();
    // A positive height is the character cell, ascender to descender.
    impl->font = CreateFontW(pixelHeight, 0, 0, 0, std::clamp(weight, 1, 1000), FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             Widen(family).c_str());
    if (!impl->font) return nullptr;
    impl->dc = CreateCompatibleDC(nullptr);
    if (!impl->dc) return nullptr;
    // From here on the metrics, kerning and outlines read from this context are those of the font.
    impl->oldFont = SelectObject(impl->dc, impl->font);
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(impl->dc, &metrics)) return nullptr;
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(impl->dc, LF_FACESIZE, face);
    impl->family = Narrow(face);
    impl->pixelHeight = pixelHeight;
    impl->ascent = metrics.tmAscent;
    impl->lineHeight = std::max(1, int(metrics.tmHeight + metrics.tmExternalLeading));
    impl->atlas.assign(size_t(ATLAS_SIZE) * ATLAS_SIZE, 0);
    impl->ReadKerningPairs();
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

// GDI hands out no font file.
const std::string& Font::FilePath() const { return m_impl->path; }
const std::string& Font::FamilyName() const { return m_impl->family; }
int Font::PixelHeight() const { return m_impl->pixelHeight; }
int Font::Ascent() const { return m_impl->ascent; }
int Font::LineHeight() const { return m_impl->lineHeight; }

// Rasterizes a character on first use and caches the result. The reference outlives later
// insertions, since an unordered_map does not move its elements.
const GlyphInfo& Font::Glyph(char32_t character) {
    auto found = m_impl->glyphs.find(character);
    if (found != m_impl->glyphs.end()) return found->second;
    GlyphInfo glyph;
    // Beyond the 16-bit range GDI takes no character codes: such a character gets the
    // face's missing-glyph box.
    const UINT code = character <= 0xFFFF ? UINT(character) : 0xFFFF;
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    const DWORD size = GetGlyphOutlineW(m_impl->dc, code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    // A size of 0 is no error: a space has no bitmap but still moves the pen by its advance.
    if (size != GDI_ERROR) {
        glyph.advance = float(metrics.gmCellIncX);
        std::vector<uint8_t> bitmap(size);
        const int width = int(metrics.gmBlackBoxX), height = int(metrics.gmBlackBoxY);
        if (size > 0 &&
            GetGlyphOutlineW(m_impl->dc, code, GGO_GRAY8_BITMAP, &metrics, size, bitmap.data(), &identity) != GDI_ERROR &&
            size_t(((width + 3) & ~3) * height) <= bitmap.size() && m_impl->Pack(bitmap, width, height, glyph)) {
            glyph.left = metrics.gmptGlyphOrigin.x;
            glyph.top = metrics.gmptGlyphOrigin.y;
            glyph.width = width;
            glyph.height = height;
        }
    }
    // Failures are cached too, so a character that found no room is not tried again.
    return m_impl->glyphs.emplace(character, glyph).first->second;
}

float Font::Kerning(char32_t left, char32_t right) {
    const auto found = m_impl->kerning.find({left, right});
    return found == m_impl->kerning.end() ? 0.0f : float(found->second);
}

// Glyphs must be fetched before this call for their texels to be in the texture it returns.
const GpuTexture* Font::Texture() {
    Impl& impl = *m_impl;
    if (!impl.texture) {
        // The whole atlas goes up, so no row remains dirty.
        impl.texture = CreateCoverageTexture(ATLAS_SIZE, ATLAS_SIZE, impl.atlas);
        impl.dirtyFirst = ATLAS_SIZE;
        impl.dirtyEnd = 0;
    } else if (impl.dirtyFirst < impl.dirtyEnd) {
        UpdateCoverageRows(*impl.texture, impl.atlas, impl.dirtyFirst, impl.dirtyEnd);
        impl.dirtyFirst = ATLAS_SIZE;
        impl.dirtyEnd = 0;
    }
    return impl.texture.get();
}

// The atlas stays in memory, so the next Texture() call rebuilds the texture with every glyph in
// its old place.
void Font::ReleaseTexture() { m_impl->texture.reset(); }

}  // namespace platform
