// Placing text in a rectangle: left, centred or right; top, centred or bottom; on one
// line or word-wrapped at spaces.
#pragma once

#include <string_view>
#include <vector>

#include "widgets/element.h"

namespace platform {
class Font;
}

namespace widgets {

struct PlacedGlyph {
    char32_t character = 0;
    float x = 0, baseline = 0;  // pen position in dialog pixels
};

// Width in pixels of the text on one line, kerning included.
float TextWidth(platform::Font& font, std::wstring_view text);
// Pen x of each character's left edge and, last, the end of the text: size + 1 values.
std::vector<float> CharacterEdges(platform::Font& font, std::wstring_view text);
// The lines of a word-wrapped text that fit the width (a word longer than a line is cut).
std::vector<std::wstring_view> WrapLines(platform::Font& font, std::wstring_view text, float width);
// Where every visible character goes in the rectangle for the format.
std::vector<PlacedGlyph> LayoutText(platform::Font& font, std::wstring_view text, const Rect& rect,
                                    uint32_t format);

}  // namespace widgets
