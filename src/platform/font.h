// Fonts found through the system's font configuration, rasterised glyph by glyph into
// one atlas texture. Metrics and layout need no device; only the atlas texture does.
#pragma once

#include <memory>
#include <string>

namespace platform {

class GpuTexture;

struct GlyphInfo {
    float advance = 0;             // pen movement in pixels
    int left = 0, top = 0;         // bitmap offset from the pen: right, and up from the baseline
    int width = 0, height = 0;     // bitmap size in pixels; 0 for blanks
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the bitmap in the atlas
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The configuration's best match for the family at a pixel height and weight (400
    // regular, 700 bold): another face where the family is missing. Null only when no
    // font can be opened at all.
    static std::unique_ptr<Font> Open(const std::string& family, int pixelHeight, int weight);

    const std::string& FilePath() const;
    const std::string& FamilyName() const;  // of the face actually used
    int PixelHeight() const;
    int Ascent() const;      // pixels above the baseline
    int LineHeight() const;  // baseline to baseline

    // Rasterised into the atlas on first use. A character the face lacks gives its
    // missing-glyph box; a full atlas gives a blank of the right advance.
    const GlyphInfo& Glyph(char32_t character);
    float Kerning(char32_t left, char32_t right);

    // The atlas with every glyph asked for so far, uploaded when it changed; null when
    // it cannot be made. Needs the GL context.
    const GpuTexture* Texture();
    // Forgets the atlas texture (the glyphs stay); the next Texture() makes it again.
    void ReleaseTexture();

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
