// The two gauge figures as quadrilaterals in pixel-edge coordinates of the dialog: a
// turned needle and the digits of a counter, both from texture slot 0.
#pragma once

#include <array>
#include <vector>

#include "platform/draw_list.h"
#include "widgets/element.h"

namespace widgets {

constexpr uint32_t NEEDLE_COLOR = 0xDCFEFEFE;
constexpr uint32_t COUNTER_COLOR = 0xB4FEFEFE;
// The digit strip of counters: digit d spans texels 240 + 27d to 267 + 27d across, 87 to 109 down.
constexpr int DIGIT_STRIP_LEFT = 240, DIGIT_STRIP_STEP = 27, DIGIT_STRIP_TOP = 87, DIGIT_STRIP_BOTTOM = 109;
// The five-digit counter's own narrow digits, drawn a readable 12 pixels high: digit d
// spans texels 4 + 8d to 12 + 8d across, 128 to 140 down.
constexpr int SMALL_DIGIT_LEFT = 4, SMALL_DIGIT_STEP = 8, SMALL_DIGIT_TOP = 128, SMALL_DIGIT_BOTTOM = 140;
// The miles read-out's digits, 15 texels each: the whole miles' strip and, under it, the
// tenths'. They lie apart from the counters' strip, whose digits would show through.
constexpr int MILES_DIGIT_LEFT = 340, MILES_DIGIT_STEP = 15;
constexpr Rect MILES_DIGITS{MILES_DIGIT_LEFT, 14, MILES_DIGIT_LEFT + 10 * MILES_DIGIT_STEP, 41};
constexpr Rect MILES_TENTHS{MILES_DIGIT_LEFT, 41, MILES_DIGIT_LEFT + 10 * MILES_DIGIT_STEP, 64};

using Quad = std::array<platform::DrawVertex, 4>;

struct NeedleShape {
    float x = 0, y = 0, width = 0, height = 0;  // the gauge control's rectangle
    float centerX = 0, centerY = 0, pivot = 0, scale = 0;
};

// Corners in fan order: tip side, then tail side; texture rect in texels of a
// textureSize-wide square texture.
Quad NeedleQuad(const NeedleShape& shape, float turns, const Rect& texels, float textureSize = 512);
// Three digits (hundreds not reduced modulo 10) from the counters' strip, or five
// (ten-thousands not reduced) from the small digits, from 3 pixels above y to 9 below.
std::vector<Quad> CounterQuads(bool fiveDigits, unsigned value, float x, float y, float textureSize = 512);

}  // namespace widgets
