/*
 * Measures text and works out where each character goes. CharacterEdges does the measuring for the
 * other functions. LayoutText splits the text into lines, places the block of lines vertically,
 * then aligns each line by its own width. The lines are views into the caller's text, which has to
 * outlive them.
 */
#include "widgets/text_layout.h"

#include <cmath>

#include "platform/font.h"

namespace widgets {

// Kerning moves the pen before an edge is stored, the advance after it: advances 10 and 8 with
// kerning -1 give 0, 9, 17. Empty text still gives one edge, 0, so TextWidth can call back().
std::vector<float> CharacterEdges(platform::Font& font, std::wstring_view text) {
    std::vector<float> edges;
    edges.reserve(text.size() + 1);
    float x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) x += font.Kerning(char32_t(text[i - 1]), char32_t(text[i]));
        edges.push_back(x);
        x += font.Glyph(char32_t(text[i])).advance;
    }
    edges.push_back(x);
    return edges;
}

float TextWidth(platform::Font& font, std::wstring_view text) { return CharacterEdges(font, text).back(); }

// Empty text gives no lines. "a\n\nb" gives three, the middle one empty, while a newline at the
// very end adds none.
std::vector<std::wstring_view> WrapLines(platform::Font& font, std::wstring_view text, float width) {
    std::vector<std::wstring_view> lines;
    while (!text.empty()) {
        const size_t newline = text.find(L'\n');
        std::wstring_view paragraph = text.substr(0, newline);
        text = newline == std::wstring_view::npos ? std::wstring_view{} : text.substr(newline + 1);
        if (paragraph.empty()) {
            lines.push_back(paragraph);
            continue;
        }
        while (!paragraph.empty()) {
            // Measured again for each line, because the remainder starts at pen position 0.
            const std::vector<float> edges = CharacterEdges(font, paragraph);
            size_t fit = 0;  // characters that fit the width
            while (fit < paragraph.size() && edges[fit + 1] <= width) ++fit;
            if (fit == paragraph.size()) {
                lines.push_back(paragraph);
                break;
            }
            // Break after the last space that fits; a longer word is cut.
            size_t cut = paragraph.rfind(L' ', fit);
            // The search begins at the first character that does not fit, so a space exactly there
            // counts: "ab cd" with room for two characters gives "ab" and "cd".
            size_t next = cut + 1;
            // With no space to break at, or only one at the front, the line is cut where it is
            // full. Taking at least one character lets the loop end even when the width is less
            // than one glyph.
            if (cut == std::wstring_view::npos || cut == 0) cut = next = fit > 0 ? fit : 1;
            lines.push_back(paragraph.substr(0, cut));
            paragraph = paragraph.substr(next);
            while (!paragraph.empty() && paragraph.front() == L' ') paragraph.remove_prefix(1);
        }
    }
    return lines;
}

std::vector<PlacedGlyph> LayoutText(platform::Font& font, std::wstring_view text, const Rect& rect,
                                    uint32_t format) {
    std::vector<std::wstring_view> lines;
    if (format & TEXT_WORDBREAK)
        lines = WrapLines(font, text, float(rect.Width()));
    else
        lines.push_back(text);
    const int lineHeight = font.LineHeight();
    const int blockHeight = lineHeight * int(lines.size());
    // Centring rounds down to a whole pixel: a block 16 high in a rectangle 31 high starts 7 below
    // the top. A block taller than the rectangle starts above it.
    float top = float(rect.top);
    if (format & TEXT_VCENTER)
        top = float(rect.top) + std::floor((rect.Height() - blockHeight) / 2.0f);
    else if (format & TEXT_BOTTOM)
        top = float(rect.bottom - blockHeight);
    // Baseline of the first line: the line's extra leading split above and below.
    const float firstBaseline = top + std::floor((lineHeight - font.PixelHeight()) / 2.0f) + float(font.Ascent());

    std::vector<PlacedGlyph> placed;
    for (size_t line = 0; line < lines.size(); ++line) {
        const std::vector<float> edges = CharacterEdges(font, lines[line]);
        const float width = edges.back();
        float left = float(rect.left);
        if (format & TEXT_CENTER)
            left = float(rect.left) + std::floor((rect.Width() - width) / 2.0f);
        else if (format & TEXT_RIGHT)
            left = float(rect.right) - width;
        const float baseline = firstBaseline + float(lineHeight) * float(line);
        for (size_t i = 0; i < lines[line].size(); ++i)
            placed.push_back({char32_t(lines[line][i]), left + edges[i], baseline});
    }
    return placed;
}

}  // namespace widgets
