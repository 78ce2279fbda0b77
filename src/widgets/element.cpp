/*
 * Converts colours between packed ARGB and float channels, and eases the shown colour of an
 * element toward that of a drawing state. Blending works in floats so that small steps are not
 * lost to rounding, while its end is judged in bytes.
 */
#include "widgets/element.h"

#include <cmath>

namespace widgets {

FloatColor ToFloatColor(uint32_t argb) {
    return {float((argb >> 24) & 0xFF) / 255.0f, float((argb >> 16) & 0xFF) / 255.0f,
            float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f};
}

uint32_t ToArgb(const FloatColor& color) {
    auto byte = [](float channel) {
        const float clamped = channel < 0 ? 0 : channel > 1 ? 1 : channel;
        // Rounding, not truncating, brings every byte back unchanged after ToFloatColor, which the
        // end test in Blend depends on.
        return uint32_t(std::lround(clamped * 255.0f));
    };
    return byte(color.a) << 24 | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
}

void BlendColor::Init(uint32_t defaultColor, uint32_t disabledColor, uint32_t hiddenColor) {
    States.fill(defaultColor);
    States[STATE_DISABLED] = disabledColor;
    States[STATE_HIDDEN] = hiddenColor;
    // Starting from the hidden colour makes a new element fade in, unless Refresh is called.
    Current = ToFloatColor(hiddenColor);
}

bool BlendColor::Blend(int state, float elapsed, float rate) {
    const uint32_t target = States[size_t(state)];
    const FloatColor goal = ToFloatColor(target);
    // Independent of the frame rate: at rate 0.7 one step of 1/30 second covers 0.3 of the
    // distance, and two of 1/60 cover the same.
    const float factor = 1.0f - std::pow(rate, 30.0f * elapsed);
    Current.a += (goal.a - Current.a) * factor;
    Current.r += (goal.r - Current.r) * factor;
    Current.g += (goal.g - Current.g) * factor;
    Current.b += (goal.b - Current.b) * factor;
    // Once it shows as the target's bytes it is there: the picture can no longer change.
    if (ToArgb(Current) == target) {
        Current = goal;
        return false;
    }
    return true;
}

void CElement::SetTexture(int texture, const Rect& rect, uint32_t color) {
    iTexture = texture;
    rcTexture = rect;
    TextureColor.Init(color, COLOR_CLEAR, COLOR_CLEAR);
}

void CElement::SetFont(int font, uint32_t color, uint32_t textFormat) {
    iFont = font;
    dwTextFormat = textFormat;
    FontColor.Init(color, 0xC8808080, COLOR_CLEAR);
}

void CElement::Refresh() {
    TextureColor.Current = ToFloatColor(TextureColor.States[STATE_NORMAL]);
    FontColor.Current = ToFloatColor(FontColor.States[STATE_NORMAL]);
}

}  // namespace widgets
