// Fonts through fontconfig (which face) and FreeType (its glyphs), packed into rows of
// a 512 × 512 atlas of white texels whose alpha is the glyph's coverage, kept as that
// alpha alone until it is uploaded.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/font.h"
#include "platform/gpu_texture.h"

namespace platform {
namespace {

constexpr int ATLAS_SIZE = 512;
constexpr int PADDING = 1;  // clear texels between glyphs, so that filtering never bleeds

struct FontFile {
    std::string path;
    int index = 0;
};

// fontconfig's best match: the family itself, or the face it substitutes for it.
std::optional<FontFile> MatchFont(const std::string& family, int pixelHeight, int weight) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(pixelHeight));
    // fontconfig has its own weight scale, so the OpenType weight is converted: 400 becomes 80 and
    // 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: they apply the user's configuration rules
    // and fill in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FontFile> file;
    FcChar8* path = nullptr;
    // The string belongs to match, so it is copied into the FontFile before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        file = FontFile{reinterpret_cast<const char*>(path), 0};
        // A font collection holds several faces in one file; without an index in the pattern the 0
        // set above stays.
        FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
    }
    FcPatternDestroy(match);
    return file;
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path, family;
    int pixelHeight = 0, ascent = 0, lineHeight = 0;
    // Filled on first request and never erased from. Rehashing an unordered_map does not move its
    // elements, so the references that Glyph returns last as long as the font.
    std::unordered_map<char32_t, GlyphInfo> glyphs;
    std::vector<uint8_t> atlas;  // the alpha of every texel
    // The pen is the top left corner of the next free place; rowHeight is the tallest bitmap in
    // the current row so far.
    int penX = PADDING, penY = PADDING, rowHeight = 0;
    // A half-open range, empty while dirtyFirst is not below dirtyEnd.
    int dirtyFirst = ATLAS_SIZE, dirtyEnd = 0;  // atlas rows not yet uploaded
    std::shared_ptr<GpuTexture> texture;

    // A face belongs to its library and has to go first. Either may still be null when Open gave
    // up part-way.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Places a bitmap in the atlas; false when it is full.
    bool Pack(const FT_Bitmap& bitmap, GlyphInfo& glyph) {
        const int width = int(bitmap.width), height = int(bitmap.rows);
        // With the pen at 500, a bitmap 12 wide needs 500 + 12 + 1 = 513 texels, more than 512, so
        // it starts a new row below the tallest glyph of this one.
        if (penX + width + PADDING > ATLAS_SIZE) {
            penX = PADDING;
            penY += rowHeight + PADDING;
            rowHeight = 0;
        }
        // The width is tested again because even a fresh row takes at most 510 texels between its
        // two paddings.
        if (penY + height + PADDING > ATLAS_SIZE || width + 2 * PADDING > ATLAS_SIZE) return false;
        for (int row = 0; row < height; ++row) {
            // Source rows lie pitch bytes apart, which can be more than width, while atlas rows
            // lie ATLAS_SIZE apart; hence the copy row by row.
            const uint8_t* coverage = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            std::copy_n(coverage, width, atlas.data() + size_t(penY + row) * ATLAS_SIZE + size_t(penX));
        }
        // Texture coordinates are fractions of the atlas: a pen at 128 gives 128 / 512 = 0.25.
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
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

// Gives up with null at the first step that fails; the destructor of Impl then frees whichever
// FreeType objects exist by that point.
std::unique_ptr<Font> Font::Open(const std::string& family, int pixelHeight, int weight) {
    pixelHeight = std::clamp(pixelHeight, 4, 256);
    std::optional<FontFile> file = MatchFont(family, pixelHeight, weight);
    if (!file) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library)) return nullptr;
    if (FT_New_Face(impl->library, file->path.c_str(), file->index, &impl->face)) return nullptr;
    FT_Face face = impl->face;
    // The height is the character cell, ascender to descender, as desktop fonts count it.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight))) return nullptr;
    // FreeType's metrics are in 1/64 pixel, and the descender is normally negative, so the
    // subtraction adds the two parts.
    const double cell = double(face->size->metrics.ascender - face->size->metrics.descender) / 64.0;
    if (cell > 0 && FT_IS_SCALABLE(face)) {
        // The first sizing set the em, not the cell, to pixelHeight. If 20 was asked for and the
        // cell came out as 25, the em becomes 20 * 20 / 25 = 16, which brings the cell to about
        // 20.
        const double em = pixelHeight * pixelHeight / cell;
        // At 72 dots per inch a point is one pixel, so the em can be passed in pixels, again in
        // 1/64 units.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64.0)), 72, 72);
    }
    impl->path = file->path;
    impl->family = face->family_name ? face->family_name : "";
    impl->pixelHeight = pixelHeight;
    impl->ascent = int(std::lround(face->size->metrics.ascender / 64.0));
    impl->lineHeight = std::max(1, int(std::lround(face->size->metrics.height / 64.0)));
    impl->atlas.assign(size_t(ATLAS_SIZE) * ATLAS_SIZE, 0);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::FilePath() const { return m_impl->path; }
const std::string& Font::FamilyName() const { return m_impl->family; }
int Font::PixelHeight() const { return m_impl->pixelHeight; }
int Font::Ascent() const { return m_impl->ascent; }
int Font::LineHeight() const { return m_impl->lineHeight; }

// Renders and packs a character on first use, then answers from the map. A character missing from
// the face has index 0, the face's own missing-glyph shape. A blank one such as a space, or one
// that finds no room, keeps just its advance, and is stored too so that it is not loaded again.
const GlyphInfo& Font::Glyph(char32_t character) {
    auto found = m_impl->glyphs.find(character);
    if (found != m_impl->glyphs.end()) return found->second;
    GlyphInfo glyph;
    FT_Face face = m_impl->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        glyph.advance = float(slot->advance.x) / 64.0f;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Pack copies one byte per texel, which fits only the 8-bit grey format.
        if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
            m_impl->Pack(bitmap, glyph)) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.height = int(bitmap.rows);
        }
    }
    return m_impl->glyphs.emplace(character, glyph).first->second;
}

// The adjustment in pixels between two neighbours, usually negative when they move closer: a delta
// of -64 is -1 pixel. It is 0 when the face has no kerning table or the lookup fails.
float Font::Kerning(char32_t left, char32_t right) {
    FT_Face face = m_impl->face;
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                       FT_KERNING_DEFAULT, &delta))
        return 0;
    return float(delta.x) / 64.0f;
}

// Uploads what Glyph has added since the last call, so it should follow the Glyph calls for the
// text about to be drawn. The first call sends the whole atlas, later ones just the changed rows.
// The font keeps ownership of the texture.
const GpuTexture* Font::Texture() {
    Impl& impl = *m_impl;
    if (!impl.texture) {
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

// The atlas stays in memory, so the next Texture call builds a new texture from it without
// rendering any glyph again.
void Font::ReleaseTexture() { m_impl->texture.reset(); }

}  // namespace platform
