// The effect file's reader: a hand-written lexer over the text, where shader bodies are
// taken verbatim between balanced braces.
#include <cctype>
#include <charconv>
#include <set>

#include "platform/effect.h"

namespace platform {
namespace {

// Turns effect text into an EffectDecl in one forward pass, without building a token list first.
// ParseEffect sets a Reader on the text and ParseTop takes one leading word at a time, handing
// control to the parser for that kind of declaration. The parsers all pull from the same Reader,
// so the position, the line number and the first error are shared state. A false return travels
// straight up through them, and ParseEffect then gives out the stored error instead of a
// half-filled result. Passes are checked against the shaders gathered so far, which makes the
// order of declarations matter.
struct TypeName {
    std::string_view name;
    ParamType type;
};
constexpr TypeName TYPE_NAMES[] = {
    {"float", ParamType::Float},     {"float2", ParamType::Float2},   {"float3", ParamType::Float3},
    {"float4", ParamType::Float4},   {"float4x4", ParamType::Float4x4}, {"int", ParamType::Int},
    {"DWORD", ParamType::Int},       {"texture", ParamType::Texture}, {"cube", ParamType::CubeTexture},
};

struct BlendName {
    std::string_view name;
    uint32_t value;
};
// The device's blend numbers.
constexpr BlendName BLEND_NAMES[] = {
    {"zero", 1},     {"one", 2},          {"srccolor", 3},  {"invsrccolor", 4},  {"srcalpha", 5},
    {"invsrcalpha", 6}, {"destalpha", 7}, {"invdestalpha", 8}, {"destcolor", 9}, {"invdestcolor", 10},
};

constexpr int MAX_ARRAY_LENGTH = 256;

// Keeps a view of the text, not a copy, so the text must outlive the Reader. The reading methods
// skip blanks and comments before they look at a character.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Only the first message is kept, with the line reached at that moment, so a caller may fail
    // again on the way out without hiding the cause. The constant false lets callers write "return
    // in.Fail(...)".
    bool Fail(std::string message) {
        if (m_error.message.empty()) m_error = {m_line, std::move(message)};
        return false;
    }
    const EffectParseError& Error() const { return m_error; }

    // Skips blanks and comments; false at an unterminated comment.
    bool SkipSpace() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "//") {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos) return Fail("unterminated comment");
                // The jump to the end of the comment passes over its newlines, so they are counted
                // here to keep later error lines right.
                CountLines(m_pos, end + 2);
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // False also at an unterminated comment. A loop that runs until AtEnd still stops there,
    // because the next read meets the same comment and fails.
    bool AtEnd() { return SkipSpace() && m_pos >= m_text.size(); }

    // Consumes blanks and comments but not the character itself; Expect takes that.
    bool Peek(char c) { return SkipSpace() && m_pos < m_text.size() && m_text[m_pos] == c; }

    bool Expect(char c) {
        if (!Peek(c)) return Fail(std::string("expected '") + c + "'");
        ++m_pos;
        return true;
    }

    bool Word(std::string& out) {
        if (!SkipSpace()) return false;
        size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        // A name may hold digits but not begin with one: "tex2" passes, "2tex" fails with the
        // position put back to its start.
        if (m_pos == start || std::isdigit(static_cast<unsigned char>(m_text[start]))) {
            m_pos = start;
            return Fail("expected a name");
        }
        out.assign(m_text.substr(start, m_pos - start));
        return true;
    }

    // Gathers the whole run of letters, digits, signs and dots first, then demands that all of it
    // converts. "1e-3f" is taken as one piece and loses its suffix, while "1-2" is refused because
    // conversion stops at the second sign.
    bool Number(float& out) {
        if (!SkipSpace()) return false;
        size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) ||
                                         std::string_view("+-.").find(m_text[m_pos]) != std::string_view::npos))
            ++m_pos;
        std::string_view digits = m_text.substr(start, m_pos - start);
        if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F')) digits.remove_suffix(1);
        // std::from_chars accepts a leading minus but not a plus.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
            m_pos = start;
            return Fail("expected a number");
        }
        return true;
    }

    bool String(std::string& out) {
        if (!Expect('"')) return false;
        // Looks for a quote or a newline, whichever comes first, so a string cannot run over a
        // line end. There are no escapes: a backslash is an ordinary character.
        size_t end = m_text.find_first_of("\"\n", m_pos);
        if (end == std::string_view::npos || m_text[end] != '"') return Fail("unterminated string");
        out.assign(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        return true;
    }

    // The text between a '{' and its matching '}', verbatim.
    bool Block(std::string& out) {
        if (!Expect('{')) return false;
        const int startLine = m_line;
        size_t start = m_pos;
        int depth = 1;
        // Counts every brace, including those in shader comments, so they must balance there too.
        // The break leaves the position on the closing brace, which keeps it out of the body.
        for (; m_pos < m_text.size(); ++m_pos) {
            char c = m_text[m_pos];
            if (c == '\n') ++m_line;
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) break;
        }
        if (depth != 0) {
            // The scan has run to the end of the text by now; going back makes the error point at
            // the opening brace.
            m_line = startLine;
            return Fail("unterminated block");
        }
        out = "#line " + std::to_string(startLine) + "\n" + std::string(m_text.substr(start, m_pos - start));
        ++m_pos;
        return true;
    }

private:
    void CountLines(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (m_text[i] == '\n') ++m_line;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    EffectParseError m_error;
};

std::optional<ParamType> TypeFromName(std::string_view name) {
    for (const TypeName& t : TYPE_NAMES)
        if (t.name == name) return t.type;
    return std::nullopt;
}

bool IsTexture(ParamType type) { return type == ParamType::Texture || type == ParamType::CubeTexture; }

// Reads either one bare number or a braced list, appending to out. The list needs a number after
// the brace and after each comma, so "{}" and "{1, }" both fail.
bool ParseNumbers(Reader& in, std::vector<float>& out) {
    float value = 0;
    if (!in.Peek('{')) {
        if (!in.Number(value)) return false;
        out.push_back(value);
        return true;
    }
    in.Expect('{');
    do {
        if (!in.Number(value)) return false;
        out.push_back(value);
    } while (in.Peek(',') && in.Expect(','));
    return in.Expect('}');
}

// The caller has already read the first word, which is either "shared" or the type itself. The set
// of names spans the whole file, so a texture and a number cannot share a name.
bool ParseParameter(Reader& in, const std::string& first, EffectDecl& effect, std::set<std::string>& names) {
    ParamDecl decl;
    std::string typeName = first;
    if (first == "shared") {
        decl.shared = true;
        if (!in.Word(typeName)) return false;
    }
    std::optional<ParamType> type = TypeFromName(typeName);
    if (!type) return in.Fail("unknown type or keyword '" + typeName + "'");
    decl.type = *type;
    if (!in.Word(decl.name)) return false;
    if (!names.insert(decl.name).second) return in.Fail("parameter '" + decl.name + "' declared twice");
    if (in.Peek('[')) {
        float length = 0;
        if (!in.Expect('[') || !in.Number(length) || !in.Expect(']')) return false;
        // The range is tested before the conversion to int. A fraction is caught by the round
        // trip: 2.5 becomes 2, which differs, while 4.0 passes as 4.
        if (IsTexture(decl.type) || decl.type == ParamType::Float4x4 || length < 1 || length > MAX_ARRAY_LENGTH ||
            length != float(int(length)))
            return in.Fail("bad array length for '" + decl.name + "'");
        decl.count = int(length);
    }
    if (in.Peek('=')) {
        in.Expect('=');
        if (IsTexture(decl.type)) {
            if (!in.String(decl.textureFile)) return false;
        } else {
            if (!ParseNumbers(in, decl.floats)) return false;
            // An array's default lists the values of all its elements: float3 with [4] needs 4 * 3
            // = 12 numbers.
            if (decl.floats.size() != size_t(decl.count * ParamComponents(decl.type)))
                return in.Fail("default of '" + decl.name + "' has the wrong number of values");
        }
    }
    // Without a default the values are zeros, so a parameter that is not a texture leaves here
    // with count times components floats either way.
    if (!IsTexture(decl.type) && decl.floats.empty()) decl.floats.assign(size_t(decl.count * ParamComponents(decl.type)), 0.0f);
    if (!in.Expect(';')) return false;
    effect.params.push_back(std::move(decl));
    return true;
}

// The comma expressions set the value and return true; on any other word the value is left alone.
bool ParseSwitch(Reader& in, const std::string& word, uint32_t& value) {
    if (word == "true") return value = 1, true;
    if (word == "false") return value = 0, true;
    return in.Fail("expected true or false, not '" + word + "'");
}

// Stores one "key = word;" setting. Shader names are only noted here and looked up by ParsePass
// once the pass is complete. A key given twice keeps its last value.
bool ParsePassState(Reader& in, const std::string& key, const std::string& word, PassDecl& pass) {
    uint32_t value = 0;
    if (key == "vertex") return pass.vertexShader = word, true;
    if (key == "pixel") return pass.pixelShader = word, true;
    if (key == "cull") {
        if (word == "none") value = CULL_NONE;
        else if (word == "cw") value = CULL_CLOCKWISE;
        else if (word == "ccw") value = CULL_COUNTERCLOCKWISE;
        else return in.Fail("unknown cull mode '" + word + "'");
        pass.states[RenderState::CullMode] = value;
        return true;
    }
    struct Switch {
        std::string_view key;
        RenderState state;
    };
    for (Switch s : {Switch{"zenable", RenderState::DepthTest}, Switch{"zwrite", RenderState::DepthWrite},
                     Switch{"alphablend", RenderState::AlphaBlend}})
        if (key == s.key) {
            if (!ParseSwitch(in, word, value)) return false;
            pass.states[s.state] = value;
            return true;
        }
    if (key == "srcblend" || key == "destblend") {
        for (const BlendName& b : BLEND_NAMES)
            if (b.name == word) {
                // Both keys share one table of factors and differ only in the state they set.
                pass.states[key == "srcblend" ? RenderState::SourceBlend : RenderState::DestinationBlend] = b.value;
                return true;
            }
        return in.Fail("unknown blend factor '" + word + "'");
    }
    return in.Fail("unknown pass state '" + key + "'");
}

bool ParsePass(Reader& in, const EffectDecl& effect, PassDecl& pass) {
    if (!in.Word(pass.name) || !in.Expect('{')) return false;
    while (!in.Peek('}')) {
        std::string key, word;
        // Peek is also false at the end of the text; without this test the error would be
        // "expected a name".
        if (in.AtEnd()) return in.Fail("unterminated pass");
        // The value is read as a name too, so "zenable = 1" is refused and "zenable = true" is
        // needed.
        if (!in.Word(key) || !in.Expect('=') || !in.Word(word) || !in.Expect(';')) return false;
        if (!ParsePassState(in, key, word, pass)) return false;
    }
    in.Expect('}');
    // Tested before the lookups, so a missing setting gets its own message and not one about a
    // shader with an empty name.
    if (pass.vertexShader.empty() || pass.pixelShader.empty())
        return in.Fail("pass '" + pass.name + "' needs a vertex and a pixel shader");
    if (!effect.vertexShaders.count(pass.vertexShader))
        return in.Fail("no vertex shader '" + pass.vertexShader + "'");
    if (!effect.pixelShaders.count(pass.pixelShader)) return in.Fail("no pixel shader '" + pass.pixelShader + "'");
    return true;
}

// The technique is added to the effect only after its closing brace and at least one pass have
// been read.
bool ParseTechnique(Reader& in, EffectDecl& effect) {
    TechniqueDecl technique;
    if (!in.Word(technique.name) || !in.Expect('{')) return false;
    while (!in.Peek('}')) {
        std::string word;
        if (in.AtEnd()) return in.Fail("unterminated technique");
        if (!in.Word(word)) return false;
        if (word != "pass") return in.Fail("expected 'pass', not '" + word + "'");
        PassDecl pass;
        if (!ParsePass(in, effect, pass)) return false;
        technique.passes.push_back(std::move(pass));
    }
    in.Expect('}');
    if (technique.passes.empty()) return in.Fail("technique '" + technique.name + "' has no pass");
    effect.techniques.push_back(std::move(technique));
    return true;
}

bool ParseShader(Reader& in, std::map<std::string, std::string>& shaders) {
    std::string name, body;
    if (!in.Word(name)) return false;
    if (!in.Block(body)) return false;
    // emplace leaves an existing entry as it is and reports the clash. Vertex and pixel shaders
    // have separate maps, so one name may serve once in each.
    if (!shaders.emplace(name, std::move(body)).second) return in.Fail("shader '" + name + "' declared twice");
    return true;
}

bool ParseTop(Reader& in, EffectDecl& effect) {
    std::set<std::string> names;
    while (!in.AtEnd()) {
        std::string word;
        if (!in.Word(word)) return false;
        // Any word that is not a keyword is taken as the start of a parameter, so a misspelled
        // keyword ends as "unknown type or keyword". A later common block replaces an earlier one.
        bool ok = word == "technique"      ? ParseTechnique(in, effect)
                  : word == "vertexshader" ? ParseShader(in, effect.vertexShaders)
                  : word == "pixelshader"  ? ParseShader(in, effect.pixelShaders)
                  : word == "common"       ? in.Block(effect.common)
                                           : ParseParameter(in, word, effect, names);
        if (!ok) return false;
    }
    if (effect.techniques.empty()) return in.Fail("no technique");
    return true;
}

}  // namespace

// The number of floats one element takes. Textures fall to the default and have none.
int ParamComponents(ParamType type) {
    switch (type) {
    case ParamType::Float:
    case ParamType::Int: return 1;
    case ParamType::Float2: return 2;
    case ParamType::Float3: return 3;
    case ParamType::Float4: return 4;
    case ParamType::Float4x4: return 16;
    default: return 0;
    }
}

// Returns a complete effect or nothing. The error pointer may be null and is written only on
// failure.
std::optional<EffectDecl> ParseEffect(std::string_view text, EffectParseError* error) {
    Reader in(text);
    EffectDecl effect;
    // A shader body is taken before the techniques that name it are checked, so shaders
    // must come first in the file.
    if (ParseTop(in, effect)) return effect;
    if (error) *error = in.Error();
    return std::nullopt;
}

}  // namespace platform
