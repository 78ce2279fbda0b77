/*
 * Renders the layout into images, verifies them and draws a labelled map. DrawTextures paints one
 * cairo surface per texture and converts each with ToImage, which also applies the channel limit.
 * Conflicts and DrawMap take those finished images together with the same entries, and both count
 * in texels, so they need the textures drawn at scale 1. Cairo objects are created and destroyed
 * within each call; only plain images leave.
 */
#include "skin_output.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace skin {
namespace {

// cairo keeps premultiplied 0xAARRGGBB words; images are straight R, G, B, A bytes.
platform::Image ToImage(cairo_surface_t* surface) {
    // Cairo may still hold pending drawing; the flush completes it before the bytes are read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // Rows may be padded, so they are stepped by the stride and not by width times 4.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    platform::Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t word;
            // Copying a whole native word makes the shifts below right on either byte order.
            std::memcpy(&word, data + size_t(y) * stride + size_t(x) * 4, 4);
            const int a = int(word >> 24);
            // Skipping clear texels avoids dividing by zero and leaves them as the zeros the image
            // was filled with.
            if (a == 0) continue;
            uint8_t* out = image.rgba.data() + (size_t(y) * width + size_t(x)) * 4;
            const int channels[3] = {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
            // Undoes the premultiplication, rounding to nearest, then applies the limit. With
            // alpha 128, a stored 64 gives (16320 + 64) / 128 = 128; an opaque 255 becomes 240.
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(std::min(MAX_CHANNEL, (channels[c] * 255 + a / 2) / a));
            out[3] = uint8_t(a);
        }
    return image;
}

// The reverse of ToImage, multiplying the channels by alpha again. The caller owns the surface and
// must destroy it.
cairo_surface_t* ToSurface(const platform::Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* in = image.rgba.data() + (size_t(y) * image.width + size_t(x)) * 4;
            const uint32_t a = in[3];
            const uint32_t word = a << 24 | (in[0] * a / 255) << 16 | (in[1] * a / 255) << 8 | (in[2] * a / 255);
            std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &word, 4);
        }
    // Tells cairo that the pixels were changed behind its back, so that it does not use stale
    // contents.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Reads only the alpha byte. The rectangle must lie within the image, as nothing is checked here;
// an empty one counts as transparent.
bool Transparent(const platform::Image& image, const TexelRect& rect) {
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (image.rgba[(size_t(y) * image.width + size_t(x)) * 4 + 3] != 0) return false;
    return true;
}

}  // namespace

std::string TextureFile(int texture, int scale) {
    const std::string name = TEXTURE_FILES[texture];
    return scale == 1 ? name : name.substr(0, name.rfind('.')) + "@" + std::to_string(scale) + "x.png";
}

std::array<platform::Image, TEXTURE_COUNT> DrawTextures(const std::vector<Entry>& entries, int scale) {
    std::array<platform::Image, TEXTURE_COUNT> textures;
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, TEXTURE_WIDTH[t] * scale, TEXTURE_HEIGHT[t] * scale);
        cairo_t* cr = cairo_create(surface);
        // Lets the draw functions keep working in texels: at scale 2, a 76 by 32 picture covers
        // 152 by 64 pixels.
        cairo_scale(cr, scale, scale);
        cairo_font_options_t* options = cairo_font_options_create();
        // Grey smoothing keeps glyph edges free of the colour fringes that subpixel smoothing
        // would bake into the texture.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        for (const Entry& entry : entries) {
            if (entry.texture != t || !entry.draw) continue;
            // A clip can only shrink, so without this pair each picture would be confined to what
            // the earlier clips left.
            cairo_save(cr);
            // Thin plain colours are stretched, so they also fill the texels around them.
            const int grow = entry.rect.Width() <= 3 || entry.rect.Height() <= 3 ? 1 : 0;
            // A single texel at (1, 85) gets a clip of 3 by 3 from (0, 84), but its draw function
            // still receives the original rectangle.
            cairo_rectangle(cr, entry.rect.left - grow, entry.rect.top - grow, entry.rect.Width() + 2 * grow,
                            entry.rect.Height() + 2 * grow);
            cairo_clip(cr);
            entry.draw(cr, entry.rect);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        textures[size_t(t)] = ToImage(surface);
        cairo_surface_destroy(surface);
    }
    return textures;
}

std::vector<std::string> Conflicts(const std::vector<Entry>& entries,
                                   const std::array<platform::Image, TEXTURE_COUNT>& textures) {
    std::vector<std::string> conflicts = RuleConflicts(entries);
    // Both pictures are already painted into the one texture, so a zero alpha in the shared area
    // shows that neither left anything there.
    for (const Entry& entry : entries) {
        if (entry.clearWith.empty()) continue;
        for (const Entry& other : entries)
            if (other.texture == entry.texture && other.names.front() == entry.clearWith &&
                Overlap(entry.rect, other.rect) &&
                !Transparent(textures[size_t(entry.texture)], Intersection(entry.rect, other.rect)))
                conflicts.push_back(entry.names.front() + " and " + other.names.front() + " (shared texels not clear)");
    }
    return conflicts;
}

platform::Image DrawMap(const std::vector<Entry>& entries, const std::array<platform::Image, TEXTURE_COUNT>& textures) {
    // The sizes add up to 3648 by 1056 pixels, with the textures starting at x = 16, 1056 and
    // 2608.
    constexpr int SCALE = 2, GAP = 16;
    int width = GAP, height = 0;
    int offsets[TEXTURE_COUNT];
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        offsets[t] = width;
        width += TEXTURE_WIDTH[t] * SCALE + GAP;
        height = std::max(height, TEXTURE_HEIGHT[t] * SCALE + 2 * GAP);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // A checker board shows what is transparent.
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8) {
            const double shade = (x / 8 + y / 8) % 2 ? 0.75 : 0.9;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, x, y, 8, 8);
            cairo_fill(cr);
        }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        cairo_surface_t* picture = ToSurface(textures[size_t(t)]);
        cairo_save(cr);
        cairo_translate(cr, offsets[t], GAP);
        cairo_scale(cr, SCALE, SCALE);
        cairo_set_source_surface(cr, picture, 0, 0);
        // The filter belongs to the current source pattern, so it must be set after the source.
        // Nearest shows each texel as a sharp block of 2 by 2 pixels.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, offsets[t], GAP - 4);
        cairo_show_text(cr, TEXTURE_FILES[t]);
    }
    cairo_set_font_size(cr, 9);
    for (const Entry& entry : entries) {
        const double x = offsets[entry.texture] + entry.rect.left * SCALE, y = GAP + entry.rect.top * SCALE;
        // The half-pixel shift centres the one-pixel line on pixels, and the 1 taken off keeps it
        // inside the rectangle, so touching neighbours get separate outlines.
        cairo_rectangle(cr, x + 0.5, y + 0.5, entry.rect.Width() * SCALE - 1, entry.rect.Height() * SCALE - 1);
        // Red marks pictures that are drawn on their own, blue the parts of another picture.
        if (entry.partOf.empty())
            cairo_set_source_rgba(cr, 0.9, 0, 0.1, 0.9);
        else
            cairo_set_source_rgba(cr, 0, 0.2, 0.9, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        std::string label = entry.names.front();
        for (size_t i = 1; i < entry.names.size(); ++i) label += " / " + entry.names[i];
        cairo_move_to(cr, x + 2, y + 10);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    platform::Image image = ToImage(surface);
    cairo_surface_destroy(surface);
    // The map is for people, not for the popup: give it back its full channels.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace skin
