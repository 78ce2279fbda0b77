// How our readers take markup files apart: line by line, each line's value is the text
// after its first ">" up to the next "<"; which value a line holds is fixed by its
// position, the tags are never compared.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace markup {

// Markup files we read are small; anything larger is not one of ours.
inline constexpr std::size_t MAX_MARKUP_FILE_BYTES = 16u << 20;

// The lines of a text, split at line feeds with a carriage return before one dropped.
// A line longer than maxLength keeps its first maxLength characters, and the rest of it
// is skipped rather than read as further lines, so later values keep their positions.
class MarkupLines {
public:
    explicit MarkupLines(std::string_view text) : m_Text(text) {}

    // The next line, or nothing at the end of the text.
    std::optional<std::string_view> Next(std::size_t maxLength);
    bool AtEnd() const { return m_nPosition >= m_Text.size(); }

private:
    std::string_view m_Text;
    std::size_t m_nPosition = 0;
};

// The value of a line, or nothing for a line without ">". A line with no "<" after its
// ">" gives the rest of the line.
std::optional<std::string_view> LineValue(std::string_view line);

// The C library's atoi and atof rules (leading white space, an optional sign, then as many
// characters as make a number; 0 when there are none), without their undefined results:
// integers beyond 32 bits saturate, and reals that are not finite read as 0. Reals always
// take "." as the decimal mark, whatever the locale.
int ParseInt(std::string_view text);
float ParseReal(std::string_view text);

// The file's bytes, or nothing when it cannot be read or is larger than MAX_MARKUP_FILE_BYTES.
std::optional<std::string> ReadMarkupFile(const std::filesystem::path& path);

// Names are written as UTF-8. A line that is not valid UTF-8 comes from a system that
// wrote its 8-bit code page, taken to be Windows-1252.
std::wstring WideFromFileText(std::string_view text);
std::string FileTextFromWide(std::wstring_view text);

}  // namespace markup
