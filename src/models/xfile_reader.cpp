/*
 * Turns the bytes of a model file into a tree of XDataObject. ReadHeader checks the 16-byte header
 * and picks the path: a compressed file is first expanded by DecompressXFile, then parsed like a
 * plain one. TextLexer and BinaryLexer give the same Token stream through a Next method of the
 * same shape, so one Parser template serves both. Numbers go straight into the vector the caller
 * passes, while names and strings are views into the input that the parser copies into the tree. A
 * failure travels up as false or nullopt, and the half-built result is dropped.
 */
#include "models/xfile_reader.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace models {
namespace {

constexpr std::size_t HEADER_SIZE = 16;
constexpr std::size_t MSZIP_WINDOW = 32768;

enum class Format { Text, Binary };

struct Header {
    Format format;
    bool bCompressed;
    std::size_t floatSize;
};

// The header is four 4-character fields: magic, version, kind and float width. "xof 0303bin 0064"
// gives Binary, not compressed, 8-byte floats. An unknown value in a field rejects the file.
std::optional<Header> ReadHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HEADER_SIZE) return std::nullopt;
    std::string_view h(reinterpret_cast<const char*>(bytes.data()), HEADER_SIZE);
    if (h.substr(0, 4) != "xof ") return std::nullopt;
    std::string_view version = h.substr(4, 4);
    if (version != "0302" && version != "0303") return std::nullopt;
    Header out{};
    std::string_view kind = h.substr(8, 4);
    if (kind == "txt ") out = {Format::Text, false, 4};
    else if (kind == "bin ") out = {Format::Binary, false, 4};
    else if (kind == "tzip") out = {Format::Text, true, 4};
    else if (kind == "bzip") out = {Format::Binary, true, 4};
    else return std::nullopt;
    std::string_view floats = h.substr(12, 4);
    if (floats == "0064") out.floatSize = 8;
    else if (floats != "0032") return std::nullopt;
    return out;
}

// Assembles the bytes low first whatever the machine's order. Each byte is widened to unsigned
// before the shift, since a byte of 0x80 or more shifted by 24 would overflow a signed int.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// One raw-deflate block whose dictionary is the tail of everything expanded so far.
bool InflateBlock(std::span<const std::uint8_t> in, std::size_t expected,
                  std::vector<std::uint8_t>& out) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    // out must already hold the header, or this subtraction wraps. The header is not part of the
    // compressed data, so it is kept out of the dictionary: with 16 + 40000 bytes in out, history
    // is 40000 and the last 32768 serve as dictionary; for the first block history is 0 and none
    // is set.
    std::size_t history = out.size() - HEADER_SIZE;
    if (history > 0) {
        std::size_t dict = std::min(history, MSZIP_WINDOW);
        if (inflateSetDictionary(&z, out.data() + out.size() - dict, uInt(dict)) != Z_OK) {
            inflateEnd(&z);
            return false;
        }
    }
    // The dictionary is set before this resize, which may move the buffer; zlib has copied it by
    // then, so only next_out needs the new address.
    std::size_t start = out.size();
    out.resize(start + expected);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data() + start;
    z.avail_out = uInt(expected);
    int rc = inflate(&z, Z_FINISH);
    // What counts is that every expected byte was written. When the output fills before inflate
    // has read the end of the stream, it reports Z_OK or Z_BUF_ERROR, which is accepted; a stream
    // that ends early leaves avail_out above 0 and fails.
    bool ok = (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR) && z.avail_out == 0;
    inflateEnd(&z);
    return ok;
}

// ---------------------------------------------------------------- tokens

enum class Tok { End, Error, OpenBrace, CloseBrace, Name, String, Numbers, Template, Other };

// text points into the lexer's input, so it is valid only while those bytes live; the values of a
// Numbers token go to the vector given to Next instead.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;  // Name and String
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsDelimiter(char c) {
    return IsSpace(c) || c == '{' || c == '}' || c == '<' || c == '>' || c == ',' || c == ';' ||
           c == '"' || c == '[' || c == ']' || c == '(' || c == ')';
}

class TextLexer {
public:
    explicit TextLexer(std::string_view text) : m_text(text) {}

    // Commas, semicolons and GUIDs are passed over in the loop, so the parser does not see them.
    // The flag is taken and cleared on entry: it holds for just the one token after a number, and
    // a comma or semicolon drops it sooner.
    Token Next(std::vector<double>& numbers) {
        bool bAfterNumber = std::exchange(m_bAfterNumber, false);
        for (;;) {
            SkipSpaceAndComments();
            if (m_pos >= m_text.size()) return {Tok::End, {}};
            char c = m_text[m_pos];
            if (c == ',' || c == ';') {
                ++m_pos;
                bAfterNumber = false;
                continue;
            }
            if (c == '<') {  // a GUID never matters to the loader
                std::size_t end = m_text.find('>', m_pos);
                if (end == std::string_view::npos) return {Tok::Error, {}};
                m_pos = end + 1;
                continue;
            }
            if (c == '{') return ++m_pos, Token{Tok::OpenBrace, {}};
            if (c == '}') return ++m_pos, Token{Tok::CloseBrace, {}};
            if (c == '"') return QuotedString();
            if (IsDelimiter(c)) return ++m_pos, Token{Tok::Other, {}};
            return Word(numbers, bAfterNumber);
        }
    }

private:
    void SkipSpaceAndComments() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (IsSpace(c)) {
                ++m_pos;
            } else if (c == '#' || (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')) {
                std::size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    Token QuotedString() {
        std::size_t end = m_text.find('"', m_pos + 1);
        if (end == std::string_view::npos) return {Tok::Error, {}};
        Token t{Tok::String, m_text.substr(m_pos + 1, end - m_pos - 1)};
        m_pos = end + 1;
        return t;
    }

    // Every number ends with a separator: one that follows another after nothing
    // but white space is a number split in two ("8 44" for "844"), which would
    // shift every number after it.
    Token Word(std::vector<double>& numbers, bool bAfterNumber) {
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsDelimiter(m_text[m_pos])) ++m_pos;
        std::string_view word = m_text.substr(start, m_pos - start);
        // Next calls this only at a character that is no delimiter, so word has at least one
        // character.
        char c = word[0];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            const char* first = word.data() + (c == '+' ? 1 : 0);
            double value = 0;
            auto [end, ec] = std::from_chars(first, word.data() + word.size(), value);
            // The whole word must be a number. "2ndWheel" starts with a digit but the conversion
            // stops after the 2, so it falls through and becomes a Name.
            if (ec == std::errc() && end == word.data() + word.size()) {
                if (bAfterNumber) return {Tok::Error, {}};
                numbers.push_back(value);
                m_bAfterNumber = true;
                return {Tok::Numbers, {}};
            }
        }
        if (word == "template") return {Tok::Template, {}};
        return {Tok::Name, word};
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_bAfterNumber = false;  // the last token was a number, and no separator has followed yet
};

enum BinaryToken : std::uint16_t {
    TOKEN_NAME = 1,
    TOKEN_STRING = 2,
    TOKEN_INTEGER = 3,
    TOKEN_GUID = 5,
    TOKEN_INTEGER_LIST = 6,
    TOKEN_FLOAT_LIST = 7,
    TOKEN_OBRACE = 10,
    TOKEN_CBRACE = 11,
    TOKEN_COMMA = 19,
    TOKEN_SEMICOLON = 20,
    TOKEN_TEMPLATE = 31,
};

// m_pos never passes the end of m_data, since each read is checked against Remaining first; that
// keeps the unsigned subtraction in Remaining from wrapping.
class BinaryLexer {
public:
    BinaryLexer(std::span<const std::uint8_t> data, std::size_t floatSize)
        : m_data(data), m_floatSize(floatSize) {}

    Token Next(std::vector<double>& numbers) {
        for (;;) {
            if (m_pos == m_data.size()) return {Tok::End, {}};
            if (Remaining() < 2) return {Tok::Error, {}};
            std::uint16_t token = ReadU16(m_data.data() + m_pos);
            m_pos += 2;
            switch (token) {
            case TOKEN_NAME:
            case TOKEN_STRING: {
                std::optional<std::string_view> text = CountedText();
                if (!text) return {Tok::Error, {}};
                return {token == TOKEN_NAME ? Tok::Name : Tok::String, *text};
            }
            case TOKEN_INTEGER:
                if (Remaining() < 4) return {Tok::Error, {}};
                numbers.push_back(ReadU32(m_data.data() + m_pos));
                m_pos += 4;
                return {Tok::Numbers, {}};
            case TOKEN_GUID:
                if (Remaining() < 16) return {Tok::Error, {}};
                m_pos += 16;
                continue;
            case TOKEN_INTEGER_LIST:
            case TOKEN_FLOAT_LIST:
                if (!List(token == TOKEN_FLOAT_LIST ? m_floatSize : 0, numbers)) return {Tok::Error, {}};
                return {Tok::Numbers, {}};
            case TOKEN_OBRACE: return {Tok::OpenBrace, {}};
            case TOKEN_CBRACE: return {Tok::CloseBrace, {}};
            case TOKEN_COMMA:
            case TOKEN_SEMICOLON: continue;
            case TOKEN_TEMPLATE: return {Tok::Template, {}};
            default:
                // Punctuation and type keywords occur inside template declarations only.
                if (token >= 12 && token <= 52) return {Tok::Other, {}};
                return {Tok::Error, {}};
            }
        }
    }

private:
    std::size_t Remaining() const { return m_data.size() - m_pos; }

    std::optional<std::string_view> CountedText() {
        if (Remaining() < 4) return std::nullopt;
        std::uint32_t count = ReadU32(m_data.data() + m_pos);
        m_pos += 4;
        if (count > Remaining()) return std::nullopt;
        std::string_view text(reinterpret_cast<const char*>(m_data.data() + m_pos), count);
        m_pos += count;
        // Some writers count a terminating NUL into the name.
        while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
        return text;
    }

    // floatSize 0 reads 32-bit integers.
    bool List(std::size_t floatSize, std::vector<double>& numbers) {
        if (Remaining() < 4) return false;
        std::uint32_t count = ReadU32(m_data.data() + m_pos);
        m_pos += 4;
        std::size_t itemSize = floatSize == 0 ? 4 : floatSize;
        // The product is taken in 64 bits: a count of 536870912 with 8-byte items is 4294967296,
        // which 32 bits would wrap to 0 and let pass.
        if (std::uint64_t(count) * itemSize > Remaining()) return false;
        const std::uint8_t* p = m_data.data() + m_pos;
        m_pos += std::size_t(count) * itemSize;
        // The capacity at least doubles: growing it by each list's count alone would
        // copy an object's numbers once per list.
        if (numbers.capacity() - numbers.size() < count)
            numbers.reserve(std::max(numbers.size() + count, 2 * numbers.capacity()));
        if (floatSize == 0) {
            for (std::uint32_t i = 0; i < count; ++i, p += 4) numbers.push_back(ReadU32(p));
        } else if (floatSize == 4) {
            for (std::uint32_t i = 0; i < count; ++i, p += 4) {
                float f;
                std::memcpy(&f, p, 4);
                numbers.push_back(f);
            }
        } else {
            for (std::uint32_t i = 0; i < count; ++i, p += 8) {
                double d;
                std::memcpy(&d, p, 8);
                numbers.push_back(d);
            }
        }
        return true;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_floatSize;
    std::size_t m_pos = 0;
};

// ---------------------------------------------------------------- objects

template <class Lexer>
class Parser {
public:
    explicit Parser(Lexer lexer) : m_lexer(std::move(lexer)) {}

    std::optional<XDocument> Document() {
        XDocument doc;
        for (;;) {
            Token t = m_lexer.Next(m_scratch);
            if (t.kind == Tok::End) return doc;
            if (t.kind == Tok::Template) {
                if (!SkipTemplate()) return std::nullopt;
                continue;
            }
            if (t.kind != Tok::Name) return std::nullopt;
            // Object fills this element in place. The reference stays valid because nothing is
            // added to doc.objects until Object returns.
            XDataObject& object = doc.objects.emplace_back();
            if (!Object(t.text, object, 0)) return std::nullopt;
        }
    }

private:
    // Called after the template keyword; reads up to the brace that closes the first one opened. A
    // closing brace with none open takes depth to -1 and fails.
    bool SkipTemplate() {
        int depth = 0;
        for (;;) {
            Token t = m_lexer.Next(m_scratch);
            // Array sizes in a template arrive as numbers; clearing them each time keeps m_scratch
            // from growing.
            m_scratch.clear();
            if (t.kind == Tok::End || t.kind == Tok::Error) return false;
            if (t.kind == Tok::OpenBrace) ++depth;
            if (t.kind == Tok::CloseBrace && --depth <= 0) return depth == 0;
        }
    }

    // Called after the type name; reads the optional instance name and the body.
    bool Object(std::string_view type, XDataObject& object, int depth) {
        // Depths 0 to 63 pass. The count covers references too and runs over the whole document,
        // so it bounds breadth as depth bounds recursion.
        if (depth >= MAX_OBJECT_DEPTH || ++m_objectCount > MAX_OBJECTS) return false;
        object.type = type;
        Token t = m_lexer.Next(m_scratch);
        if (t.kind == Tok::Name) {
            object.name = t.text;
            t = m_lexer.Next(m_scratch);
        }
        if (t.kind != Tok::OpenBrace) return false;
        // Marks where this object's numbers start. Take a parent with 1, 2, then a child with 3,
        // 4, then 5 in the parent: the child starts at 2, takes 3 and 4 and cuts the buffer back
        // to 1, 2, so the parent closes with 1, 2, 5.
        std::size_t first = m_numbers.size();
        for (;;) {
            t = m_lexer.Next(m_numbers);
            switch (t.kind) {
            case Tok::CloseBrace:
                object.numbers.assign(m_numbers.begin() + std::ptrdiff_t(first), m_numbers.end());
                m_numbers.resize(first);
                return true;
            case Tok::Numbers: break;
            case Tok::String: object.strings.emplace_back(t.text); break;
            case Tok::Name: {
                // The child only grows its own lists, so this reference into object.children holds
                // through the recursion.
                XDataObject& child = object.children.emplace_back();
                if (!Object(t.text, child, depth + 1)) return false;
                break;
            }
            case Tok::OpenBrace:
                if (!Reference(object.children.emplace_back())) return false;
                break;
            default: return false;
            }
        }
    }

    // The opening brace is already read. Exactly one name and the closing brace must follow; the
    // name is stored but not looked up here, and type stays empty.
    bool Reference(XDataObject& reference) {
        if (++m_objectCount > MAX_OBJECTS) return false;
        Token t = m_lexer.Next(m_scratch);
        if (t.kind != Tok::Name) return false;
        reference.bReference = true;
        reference.name = t.text;
        return m_lexer.Next(m_scratch).kind == Tok::CloseBrace;
    }

    Lexer m_lexer;
    std::size_t m_objectCount = 0;
    std::vector<double> m_scratch;  // numbers where none belong fail the parse anyway
    // The numbers of the objects being read, innermost last: an object's numbers
    // gather here and move into it, at their final size, when it closes, so one
    // buffer serves every object where each would grow its own list step by step.
    std::vector<double> m_numbers;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> DecompressXFile(std::span<const std::uint8_t> bytes) {
    std::optional<Header> header = ReadHeader(bytes);
    if (!header || !header->bCompressed || bytes.size() < HEADER_SIZE + 4) return std::nullopt;
    std::size_t total = ReadU32(bytes.data() + HEADER_SIZE);
    // total counts the header as well, as out starts with those 16 bytes and is filled up to
    // total. The check against MAX_FILE_BYTES comes before any block is expanded.
    if (total < HEADER_SIZE || total > MAX_FILE_BYTES) return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + HEADER_SIZE);
    // The expanded file reads as its uncompressed form.
    std::memcpy(out.data() + 8, header->format == Format::Text ? "txt " : "bin ", 4);
    std::size_t pos = HEADER_SIZE + 4;
    // Each block is a 2-byte expanded size, a 2-byte packed size and the packed bytes, which begin
    // with CK. With packed = 100, 98 bytes go to InflateBlock and pos moves on by 100. Each pass
    // adds at least one byte to out, so the loop ends.
    while (out.size() < total) {
        if (bytes.size() - pos < 4) return std::nullopt;
        std::size_t expanded = ReadU16(bytes.data() + pos);
        std::size_t packed = ReadU16(bytes.data() + pos + 2);
        pos += 4;
        if (packed < 2 || packed > bytes.size() - pos || expanded == 0 || expanded > total - out.size())
            return std::nullopt;
        if (bytes[pos] != 'C' || bytes[pos + 1] != 'K') return std::nullopt;
        if (!InflateBlock(bytes.subspan(pos + 2, packed - 2), expanded, out)) return std::nullopt;
        pos += packed;
    }
    return out;
}

std::optional<XDocument> ParseXFile(std::span<const std::uint8_t> bytes) {
    std::optional<Header> header = ReadHeader(bytes);
    if (!header) return std::nullopt;
    if (header->bCompressed) {
        std::optional<std::vector<std::uint8_t>> expanded = DecompressXFile(bytes);
        if (!expanded) return std::nullopt;
        // Goes at most one level deep, as the expanded header says "txt " or "bin ". The tree
        // holds its own copies of the text, so expanded may go when this returns.
        return ParseXFile(*expanded);
    }
    std::span<const std::uint8_t> body = bytes.subspan(HEADER_SIZE);
    if (header->format == Format::Text) {
        std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
        return Parser<TextLexer>(TextLexer(text)).Document();
    }
    return Parser<BinaryLexer>(BinaryLexer(body, header->floatSize)).Document();
}

}  // namespace models
