// The writer of our markup dialect: XML-looking files with one element a line, a header
// line, no escaping and no root element. Readers take values by line position (see
// markup_reader.h), never by tag.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>

namespace markup {

// Every line ends with CR LF, on every platform, so files move between systems unchanged.
inline constexpr std::string_view LINE_END = "\r\n";

enum class MarkupKind {
    UserDataHeader = 0,
    StartTag = 1,
    EndTag = 2,
    Attribute = 3,
    CloseStartTag = 4,
    AnimationHeader = 5,
};

struct MarkupManipulator {
    MarkupKind kind;
    std::string name;
};

inline MarkupManipulator UserDataHeader() { return {MarkupKind::UserDataHeader, {}}; }
inline MarkupManipulator AnimationHeader() { return {MarkupKind::AnimationHeader, {}}; }
// With an empty name the element's name is the text written next, up to the next manipulator.
inline MarkupManipulator StartTag(std::string name = {}) { return {MarkupKind::StartTag, std::move(name)}; }
// An empty name closes the innermost element; another closes up to the innermost element of
// that name, or every open element when none has it.
inline MarkupManipulator EndTag(std::string name = {}) { return {MarkupKind::EndTag, std::move(name)}; }
inline MarkupManipulator Attribute(std::string name) { return {MarkupKind::Attribute, std::move(name)}; }
inline MarkupManipulator CloseStartTag() { return {MarkupKind::CloseStartTag, {}}; }

class CMarkupWriter {
public:
    static constexpr int TAG_NONE = 0;        // no start tag open
    static constexpr int TAG_NAMED = 1;       // start tag open, its name written
    static constexpr int TAG_ATTRIBUTE = 2;   // inside an attribute value
    static constexpr int TAG_NAME_NEXT = 3;   // start tag open, its name still to come as text

    // The stream belongs to the caller and must outlive the writer (or its Finish).
    explicit CMarkupWriter(std::ostream& out) : m_pOut(&out) {}
    CMarkupWriter(const CMarkupWriter&) = delete;
    CMarkupWriter& operator=(const CMarkupWriter&) = delete;
    ~CMarkupWriter() { Finish(); }

    CMarkupWriter& operator<<(const MarkupManipulator& manipulator);
    // Written verbatim: nothing is escaped.
    CMarkupWriter& operator<<(std::string_view text);
    // Closes a start tag still waiting for its name and every open element.
    void Finish();

    int TagState() const { return m_nTagState; }

private:
    void CloseOpenStartTag(bool selfClosing);
    void WriteHeader(std::string_view line);
    void WriteEndTags(const std::string& name);

    std::deque<std::string> m_OpenElements;
    int m_nTagState = TAG_NONE;
    std::ostream* m_pOut;
    bool m_bHeaderWritten = false;
    std::string m_PendingName;
    // A header belongs before the first element only.
    bool m_bElementStarted = false;
};

}  // namespace markup

namespace markup {

// A real as the C format "%<width>.<decimals>f" writes it in the C locale, whatever the
// locale of the process: our files always use "." as the decimal mark.
std::string FormatFixed(double value, int decimals, int width = 0);

}  // namespace markup
