/*
 * Turns gauge readings into textured quads, without drawing them. Both functions work from their
 * arguments alone, placing four corners per figure and dividing texels by the texture size for
 * texture coordinates. A needle is built from two perpendicular directions, a counter from fixed
 * tables of digit edges.
 */
#include "widgets/gauge_figures.h"

#include <cmath>

namespace widgets {

// The figures are given with Direct3D-style pixel centres on whole numbers; our pixel
// edges sit half a pixel later, so every position moves by +0.5.
constexpr float TO_EDGES = 0.5f;

// The gauge centre is the turning point: the tip lies L − P ahead of it and the tail P behind.
// Height 100, scale 0.5 and pivot 0.2 give 40 and 10. Zero turns point up and a quarter turn
// points right. W goes to each side, so the needle is 2W wide.
Quad NeedleQuad(const NeedleShape& shape, float turns, const Rect& texels, float textureSize) {
    const float W = shape.width * shape.scale;
    const float L = shape.height * shape.scale;
    const float P = L * shape.pivot;
    const float cx = shape.centerX + shape.x, cy = shape.centerY + shape.y;
    const float phi = 2.0f * 3.14159265358979f * turns;
    const float dx = std::sin(phi), dy = -std::cos(phi);  // screen y grows downward
    const float nx = std::cos(phi), ny = std::sin(phi);
    const float tx = cx + (L - P) * dx, ty = cy + (L - P) * dy;
    const float bx = cx - P * dx, by = cy - P * dy;
    const float left = texels.left / textureSize, right = texels.right / textureSize;
    const float top = texels.top / textureSize, bottom = texels.bottom / textureSize;
    // The half-pixel offset and the move to pixel edges cancel out, so the corners stay unshifted.
    const float shift = -0.5f + TO_EDGES;
    return {{{tx + W * nx + shift, ty + W * ny + shift, left, top, NEEDLE_COLOR},
             {tx - W * nx + shift, ty - W * ny + shift, right, top, NEEDLE_COLOR},
             {bx - W * nx + shift, by - W * ny + shift, right, bottom, NEEDLE_COLOR},
             {bx + W * nx + shift, by + W * ny + shift, left, bottom, NEEDLE_COLOR}}};
}

std::vector<Quad> CounterQuads(bool fiveDigits, unsigned value, float x, float y, float textureSize) {
    struct Span {
        float left, right;
    };
    // Each span is 27 wide, one pixel per texel; the first two overlap by one pixel.
    static constexpr Span THREE[3] = {{-0.5f, 26.5f}, {25.5f, 52.5f}, {52.5f, 79.5f}};
    static constexpr Span FIVE[5] = {{-0.15f, 7.95f}, {7.65f, 15.75f}, {15.75f, 23.85f}, {23.25f, 31.35f},
                                     {31.05f, 39.15f}};
    std::vector<unsigned> digits;
    const Span* spans = THREE;
    float top = -0.5f, bottom = 21.5f;
    int texelLeft = DIGIT_STRIP_LEFT, texelStep = DIGIT_STRIP_STEP, texelTop = DIGIT_STRIP_TOP,
        texelBottom = DIGIT_STRIP_BOTTOM;
    if (fiveDigits) {
        digits = {value / 10000, value % 10000 / 1000, value % 1000 / 100, value % 100 / 10, value % 10};
        spans = FIVE;
        top = -3.0f;
        bottom = 9.0f;
        texelLeft = SMALL_DIGIT_LEFT, texelStep = SMALL_DIGIT_STEP, texelTop = SMALL_DIGIT_TOP;
        texelBottom = SMALL_DIGIT_BOTTOM;
    } else {
        // The leading digit stays within the ten pictures only for values up to 999, or 99999 with
        // five digits.
        digits = {value / 100, value % 100 / 10, value % 10};
    }
    std::vector<Quad> quads;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Digit 4 of the large strip runs from texel 240 + 4 × 27 = 348 to 375.
        const float u0 = float(texelLeft + texelStep * double(digits[i])) / textureSize;
        const float u1 = u0 + float(texelStep) / textureSize;
        const float v0 = texelTop / textureSize, v1 = texelBottom / textureSize;
        const float l = x + spans[i].left + TO_EDGES, r = x + spans[i].right + TO_EDGES;
        const float t = y + top + TO_EDGES, b = y + bottom + TO_EDGES;
        quads.push_back({{{l, t, u0, v0, COUNTER_COLOR},
                          {r, t, u1, v0, COUNTER_COLOR},
                          {r, b, u1, v1, COUNTER_COLOR},
                          {l, b, u0, v1, COUNTER_COLOR}}});
    }
    return quads;
}

}  // namespace widgets
