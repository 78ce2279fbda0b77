/*
 * Cuts line-based text into values and converts them to numbers, and converts names between file
 * bytes and wide strings. A caller reads the file into a string, walks it with MarkupLines, takes
 * each value with LineValue and hands it to a parser or to WideFromFileText. Lines and values are
 * views into the caller's text, so that text must outlive them. The number parsers report no
 * errors: text that is no number reads as 0, so a caller can't tell it from a written 0.
 */
#include "markup/markup_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/image.h"

namespace markup {

std::optional<std::string_view> MarkupLines::Next(std::size_t maxLength) {
    if (AtEnd()) return std::nullopt;
    std::size_t end = m_Text.find('\n', m_nPosition);
    // The next position is fixed before the line is trimmed or cut, which is what skips the tail
    // of an overlong line. A last line without a line feed moves it to the end of the text; "a\n"
    // gives one line, with no empty one after it.
    const std::size_t next = end == std::string_view::npos ? m_Text.size() : end + 1;
    if (end == std::string_view::npos) end = m_Text.size();
    std::string_view line = m_Text.substr(m_nPosition, end - m_nPosition);
    m_nPosition = next;
    // The carriage return goes before the length is checked, so a line of exactly maxLength
    // characters before its CR LF stays whole.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > maxLength) line = line.substr(0, maxLength);
    return line;
}

std::optional<std::string_view> LineValue(std::string_view line) {
    const std::size_t open = line.find('>');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view value = line.substr(open + 1);
    // Without a "<" the find gives npos, and substr then keeps the whole rest. "<SCORE>12</SCORE>"
    // gives "12".
    return value.substr(0, value.find('<'));
}

namespace {

// Unlike std::isspace, this gives the same answer in every locale and accepts negative char
// values.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips the leading white space and one sign; true for a minus.
bool TakeSpaceAndSign(std::string_view& text) {
    // The view itself is advanced, so the caller goes on at the first character after the sign.
    // White space after the sign is not skipped: "- 5" reads as 0.
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    text.remove_prefix(i);
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    return negative;
}

}  // namespace

int ParseInt(std::string_view text) {
    const bool negative = TakeSpaceAndSign(text);
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit runs. The limit is
        // one above the largest int because "-2147483648" needs that magnitude; "99999999999"
        // stops at 9999999999 and saturates to 2147483647.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return int(value);
}

float ParseReal(std::string_view text) {
    const bool negative = TakeSpaceAndSign(text);
    // A second sign is not part of the number.
    if (text.empty() || text[0] == '+' || text[0] == '-') return 0.0f;
    double value = 0;
    // Reads the longest prefix that makes a number, so "1.5abc" gives 1.5. It takes a leading
    // minus itself, which is why a second sign has to be refused above.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || end == text.data()) return 0.0f;
    const float real = float(negative ? -value : value);
    // from_chars also accepts "inf" and "nan", and 1e39 fits a double but becomes infinite as a
    // float; all of these read as 0.
    return std::isfinite(real) ? real : 0.0f;
}

std::optional<std::string> ReadMarkupFile(const std::filesystem::path& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFileBytes(path, MAX_MARKUP_FILE_BYTES);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

namespace {

// Windows-1252's characters at 0x80 to 0x9F; the five it leaves undefined map to themselves.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code points of valid UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = 0;
        // The minimum is the smallest code point that needs this many bytes. The bytes C0 80 give
        // 0 with a minimum of 0x80, so they are refused as overlong.
        char32_t c = 0, minimum = 0;
        if (b0 < 0x80) length = 1, c = b0;
        else if ((b0 & 0xE0) == 0xC0) length = 2, c = b0 & 0x1F, minimum = 0x80;
        else if ((b0 & 0xF0) == 0xE0) length = 3, c = b0 & 0x0F, minimum = 0x800;
        else if ((b0 & 0xF8) == 0xF0) length = 4, c = b0 & 0x07, minimum = 0x10000;
        else return std::nullopt;
        // A sequence cut off by the end of the text is refused here, before its missing bytes
        // would be read.
        if (i + length > text.size()) return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out.push_back(c);
        i += length;
    }
    return out;
}

}  // namespace

// The choice of encoding holds for the whole text: one invalid sequence anywhere sends every byte
// through the Windows-1252 branch. Plain ASCII comes out the same either way.
std::wstring WideFromFileText(std::string_view text) {
    std::wstring out;
    if (std::optional<std::u32string> decoded = DecodeUtf8(text)) {
        for (char32_t c : *decoded) {
            // Where wchar_t has 16 bits, a code point above U+FFFF takes a surrogate pair: U+1F600
            // becomes D83D DE00.
            if constexpr (sizeof(wchar_t) == 2) {
                if (c >= 0x10000) {
                    out.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
                    out.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
                    continue;
                }
            }
            out.push_back(wchar_t(c));
        }
        return out;
    }
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point, so only that range needs
        // the table.
        out.push_back(b >= 0x80 && b < 0xA0 ? wchar_t(CP1252_HIGH[b - 0x80]) : wchar_t(b));
    }
    return out;
}

std::string FileTextFromWide(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = char32_t(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // A pair is joined only when its second half really follows, and the extra step of i
            // then consumes that half. With a wider wchar_t this step is absent, and surrogates
            // are replaced one by one.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
        }
        // A lone surrogate or a value beyond Unicode cannot be written: it becomes U+FFFD.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        // The shortest form that fits is chosen, as DecodeUtf8 demands when the text is read back.
        // 0x20AC takes the three-byte form E2 82 AC.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace markup
