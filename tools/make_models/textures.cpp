#include "textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "geometry.h"

namespace make_models {

using platform::Image;

namespace {

constexpr float PI = 3.14159265358979f;

struct Colour {
    float r, g, b, a = 1;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Smooth value noise in [0, 1], periodic over `period` cells so textures tile.
float Hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float Noise(float x, float y, int period) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - xi, fy = y - yi;
    auto h = [&](int a, int b) { return Hash(((a % period) + period) % period, ((b % period) + period) % period); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = h(xi, yi) + (h(xi + 1, yi) - h(xi, yi)) * sx;
    const float bottom = h(xi, yi + 1) + (h(xi + 1, yi + 1) - h(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

Image Paint(int w, int h, const std::function<Colour(float u, float v)>& f) {
    Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour c = f((x + 0.5f) / w, (y + 0.5f) / h);
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r) * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g) * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b) * 255));
            p[3] = static_cast<std::uint8_t>(std::lround(Clamp01(c.a) * 255));
        }
    }
    return image;
}

// Soft line of half width w (in texture units) at distance d.
float Line(float d, float w) { return 1 - Smooth(w * 0.5f, w, std::fabs(d)); }

// --- A small block font for the decal and logo lettering --------------------------

const char* Glyph(char c) {
    switch (c) {
    case 'Z': return "#####....#...#...#...#...#....#####";
    case 'E': return "######....#....####.#....#....#####";
    case 'P': return "####.#...##...#####.#....#....#....";
    case 'H': return "#...##...##...#######...##...##...#";
    case 'R': return "####.#...##...#####.#.#..#..#.#...#";
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'O': return ".###.#...##...##...##...##...#.###.";
    case 'M': return "#...###.###.#.##.#.##...##...##...#";
    case 'L': return "#....#....#....#....#....#....#####";
    case 'Y': return "#...##...#.#.#...#....#....#....#..";
    default: return "";
    }
}

bool GlyphBit(char c, int col, int row) {
    const char* g = Glyph(c);
    if (g[0] == 0 || col < 0 || col > 4 || row < 0 || row > 6) return false;
    return g[row * 5 + col] == '#';
}

// Coverage of the text at (x, y) in pixels: cells of `cell` pixels, slanted by `shear`.
float TextCoverage(const std::string& text, float x, float y, float x0, float y0, float cell, float shear) {
    float sum = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4 - 0.5f, py = y + (sy + 0.5f) / 4 - 0.5f;
            const float gy = (py - y0) / cell;
            const float gx = (px - x0 + shear * (gy - 7)) / cell;
            const int letter = static_cast<int>(std::floor(gx / 6));
            if (letter < 0 || letter >= static_cast<int>(text.size()) || gy < 0) continue;
            if (GlyphBit(text[letter], static_cast<int>(std::floor(gx - letter * 6)), static_cast<int>(std::floor(gy)))) {
                sum += 1;
            }
        }
    }
    return sum / 16;
}

// --- The textures ------------------------------------------------------------------

// Hull: cream above the chrome belt, sea green below, with seams at the hood and the
// rear deck, a fine pinstripe and a little grain. u runs round the hull from the
// bottom, v from the tail to the nose.
Image BodyTexture() {
    const Colour cream{0.97f, 0.93f, 0.82f}, teal{0.22f, 0.70f, 0.68f}, red{0.85f, 0.2f, 0.17f};
    return Paint(512, 512, [&](float u, float v) {
        const float side = std::fabs(u - 0.5f);  // 0 on top, 0.5 underneath
        Colour c = Mix(cream, teal, Smooth(0.225f, 0.235f, side));
        c = Mix(c, red, Line(side - 0.205f, 0.004f) * Smooth(0.1f, 0.2f, v) * (1 - Smooth(0.85f, 0.95f, v)));
        float seam = 0;
        seam = std::max(seam, Line(v - 0.80f, 0.003f) * (1 - Smooth(0.2f, 0.23f, side)));
        seam = std::max(seam, Line(v - 0.26f, 0.003f) * (1 - Smooth(0.2f, 0.23f, side)));
        seam = std::max(seam, Line(side - 0.45f, 0.003f) * Smooth(0.15f, 0.2f, v) * (1 - Smooth(0.85f, 0.9f, v)));
        c = Scale(c, 1 - 0.45f * seam);
        const float grain = Noise(u * 64, v * 64, 64) * 0.6f + Noise(u * 128, v * 128, 128) * 0.4f;
        c = Scale(c, 0.96f + 0.06f * grain);
        // Slightly darker towards the belly, as if in its own shadow.
        return Scale(c, 1 - 0.25f * Smooth(0.3f, 0.5f, side));
    });
}

Image PaintTexture() {
    return Paint(256, 256, [](float u, float v) {
        const float grain = Noise(u * 32, v * 32, 32) * 0.5f + Noise(u * 96, v * 96, 96) * 0.5f;
        const float g = 0.93f + 0.07f * grain;
        return Colour{g, g, g};
    });
}

// Chrome: a bright sky band, a dark horizon and a warm ground, streaked like polish.
Image MetalTexture() {
    return Paint(128, 128, [](float u, float v) {
        const Colour sky{0.92f, 0.96f, 1.0f}, dark{0.28f, 0.3f, 0.34f}, ground{0.72f, 0.64f, 0.56f};
        Colour c = v < 0.45f ? Mix(sky, Colour{0.75f, 0.82f, 0.92f}, v / 0.45f) : Mix(dark, ground, Smooth(0.47f, 0.8f, v));
        c = Mix(c, dark, Line(v - 0.46f, 0.03f) * 0.7f);
        const float streak = Noise(u * 4, v * 64, 64);
        return Scale(c, 0.9f + 0.15f * streak);
    });
}

// Fan blades: light at the root, a darker tip band and a bright leading edge.
Image FanTexture() {
    return Paint(64, 64, [](float u, float v) {
        float g = 0.75f - 0.25f * v;
        g = g * (1 - 0.5f * Line(v - 0.92f, 0.04f));
        g += 0.2f * Line(u - 0.25f, 0.05f);
        return Colour{g, g * 1.02f, g * 1.05f};
    });
}

// Glass: a blue tint that thickens towards the edges, with a soft diagonal glint.
Image GlassTexture() {
    return Paint(128, 128, [](float u, float v) {
        const float edge = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) * 2;
        const float glint = Line((u + v) - 0.8f, 0.12f) * 0.8f + Line((u + v) - 1.05f, 0.05f) * 0.6f;
        Colour c{0.55f + 0.45f * glint, 0.72f + 0.28f * glint, 0.86f + 0.14f * glint};
        c.a = 0.38f + 0.2f * Smooth(0.6f, 1.0f, edge) + 0.4f * glint;
        return c;
    });
}

// Leather: fine grain with quilted stitching lines.
Image InteriorTexture() {
    return Paint(128, 128, [](float u, float v) {
        const float grain = Noise(u * 48, v * 48, 48);
        const float seam = std::max(Line(std::fmod(u * 4, 1.0f) - 0.5f, 0.02f), Line(std::fmod(v * 4, 1.0f) - 0.5f, 0.02f));
        const float g = (0.8f + 0.2f * grain) * (1 - 0.35f * seam);
        return Colour{g, g, g};
    });
}

// Lamps: a white core fading to the lens rim, with a ring of facets.
Image LampTexture() {
    return Paint(64, 64, [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float g = 1 - 0.45f * Smooth(0.1f, 1.0f, r);
        g -= 0.12f * Line(r - 0.6f, 0.06f);
        return Colour{g, g, g};
    });
}

// Side decal: "ZEPHRA" in slanted capitals over a red swoosh, clear around.
Image DecalTexture() {
    const int w = 256, h = 96;
    return Paint(w, h, [&](float u, float v) {
        const float x = u * w, y = v * h;
        const float text = TextCoverage("ZEPHRA", x, y, 26, 18, 5.5f, 3.0f);
        const float outline = std::max(text, std::max(TextCoverage("ZEPHRA", x + 1.5f, y + 1.5f, 26, 18, 5.5f, 3.0f),
                                                      TextCoverage("ZEPHRA", x - 1.5f, y - 1.5f, 26, 18, 5.5f, 3.0f)));
        // Swoosh: a tapering arc under the lettering.
        const float arc = 70 + 10 * std::sin((u - 0.1f) * PI * 1.1f);
        const float thickness = 7 * Smooth(0.02f, 0.35f, u) * (1 - Smooth(0.8f, 0.98f, u));
        const float swoosh = Line(y - arc, std::max(0.01f, thickness));
        const Colour white{1, 0.98f, 0.94f}, navy{0.1f, 0.16f, 0.3f}, red{0.86f, 0.18f, 0.15f};
        Colour c = Mix(navy, white, text);
        const float a = std::max(outline, swoosh);
        if (swoosh > outline) c = red;
        c.a = a;
        return c;
    });
}

// The attitude ball: u is the longitude (0.75 faces the viewer), v the latitude from
// the bottom. Blue sky over brown ground, a white horizon and a pitch ladder.
Image HorizonTexture() {
    return Paint(512, 256, [](float u, float v) {
        const float lat = (v - 0.5f) * 180;  // degrees, + is sky... rows run bottom-up
        const Colour skyHigh{0.08f, 0.28f, 0.62f}, skyLow{0.45f, 0.72f, 0.95f}, groundNear{0.62f, 0.42f, 0.22f},
            groundLow{0.36f, 0.22f, 0.1f};
        Colour c = lat > 0 ? Mix(skyLow, skyHigh, Smooth(0, 80, lat)) : Mix(groundNear, groundLow, Smooth(0, 80, -lat));
        c = Mix(c, Colour{1, 1, 1}, Line(lat, 1.2f));
        const float lon = (u - 0.75f) * 360;  // degrees from the front
        for (int mark = -60; mark <= 60; mark += 10) {
            if (mark == 0) continue;
            const float half = mark % 20 == 0 ? 16.0f : 8.0f;
            const float along = 1 - Smooth(half - 1, half, std::fabs(lon));
            const float gap = Smooth(2.5f, 3.5f, std::fabs(lon));
            c = Mix(c, Colour{1, 1, 1}, Line(lat - mark, 0.7f) * along * gap);
        }
        // A heading tick every 30 degrees along the horizon.
        for (int k = 0; k < 12; ++k) {
            const float d = std::remainder(lon - 30.0f * k, 360.0f);
            c = Mix(c, Colour{1, 1, 1}, Line(d, 0.6f) * (1 - Smooth(3, 4, std::fabs(lat))));
        }
        return c;
    });
}

Image PathTexture() {
    return Paint(32, 64, [](float u, float v) {
        const float dash = Smooth(0.05f, 0.1f, v) * (1 - Smooth(0.55f, 0.6f, v));
        const float edge = 1 - Smooth(0.35f, 0.45f, std::fabs(u - 0.5f));
        return Colour{1, 1, 1, dash * edge};
    });
}

Image LogoTexture() {
    const int w = 256, h = 96;
    return Paint(w, h, [&](float u, float v) {
        const float x = u * w, y = v * h;
        const float text = TextCoverage("POMLY", x, y, 36, 20, 7.5f, 0);
        const Colour top{0.98f, 0.55f, 0.15f}, bottom{0.85f, 0.2f, 0.35f};
        Colour plate = Mix(Colour{0.1f, 0.14f, 0.28f}, Colour{0.05f, 0.07f, 0.15f}, v);
        return Mix(plate, Mix(top, bottom, v), text);
    });
}

}  // namespace

std::vector<std::pair<std::string, Image>> MakeTextures() {
    return {
        {"zephra_body.png", BodyTexture()},     {"zephra_paint.png", PaintTexture()},
        {"zephra_metal.png", MetalTexture()},   {"zephra_fan.png", FanTexture()},
        {"zephra_glass.png", GlassTexture()},   {"zephra_interior.png", InteriorTexture()},
        {"zephra_lamp.png", LampTexture()},     {"zephra_decal.png", DecalTexture()},
        {"horizon.png", HorizonTexture()},      {"zephra_path.png", PathTexture()},
        {"pomly_logo.png", LogoTexture()},
    };
}

// Colour of the lobby seen in direction d: a warm tiled floor, a band of tall bright
// windows with slender mullions, and a soft ceiling with round lights.
static Colour Lobby(Vector3 d) {
    d = platform::Normalize(d);
    const float azimuth = std::atan2(d.x, d.z);
    if (d.y < -0.02f) {
        const float s = -1.5f / std::min(-0.02f, d.y);
        const float fx = d.x * s, fz = d.z * s;
        const bool check = (static_cast<int>(std::floor(fx)) + static_cast<int>(std::floor(fz))) & 1;
        Colour tile = check ? Colour{0.86f, 0.78f, 0.66f} : Colour{0.74f, 0.64f, 0.52f};
        const float grout = std::max(Line(fx - std::round(fx), 0.03f), Line(fz - std::round(fz), 0.03f));
        tile = Scale(tile, 1 - 0.25f * grout);
        // The windows' light falls on the floor near the walls.
        return Mix(tile, Colour{1, 0.97f, 0.9f}, 0.35f * Smooth(-0.3f, -0.02f, d.y));
    }
    if (d.y < 0.45f) {
        const float pane = std::fmod(azimuth / (2 * PI) * 16 + 16, 1.0f);
        const float mullion = Line(pane - 0.5f, 0.06f);
        Colour sky = Mix(Colour{1, 1, 1}, Colour{0.62f, 0.8f, 1.0f}, Smooth(0.0f, 0.45f, d.y));
        return Mix(sky, Colour{0.55f, 0.5f, 0.46f}, mullion);
    }
    Colour ceiling = Mix(Colour{0.93f, 0.91f, 0.87f}, Colour{0.98f, 0.97f, 0.95f}, Smooth(0.45f, 1.0f, d.y));
    const float s = 1.0f / d.y;
    const float fx = d.x * s * 2, fz = d.z * s * 2;
    const float lamp = 1 - Smooth(0.12f, 0.2f, std::hypot(fx - std::round(fx), fz - std::round(fz)));
    return Mix(ceiling, Colour{1, 1, 1}, lamp);
}

platform::CubeImage MakeLobbyCube(int size) {
    platform::CubeImage cube;
    for (int face = 0; face < 6; ++face) {
        Image image = Paint(size, size, [&](float x, float y) {
            const float s = 2 * x - 1, t = 2 * y - 1;
            Vector3 d;
            switch (face) {
            case platform::CUBE_POSITIVE_X: d = {1, -t, -s}; break;
            case platform::CUBE_NEGATIVE_X: d = {-1, -t, s}; break;
            case platform::CUBE_POSITIVE_Y: d = {s, 1, t}; break;
            case platform::CUBE_NEGATIVE_Y: d = {s, -1, -t}; break;
            case platform::CUBE_POSITIVE_Z: d = {s, -t, 1}; break;
            default: d = {-s, -t, -1}; break;
            }
            return Lobby(d);
        });
        cube.faces[face] = {image};
    }
    return cube;
}

}  // namespace make_models
