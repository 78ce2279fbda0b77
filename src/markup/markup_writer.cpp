/*
 * Turns a chain of manipulators and text pieces into tagged lines on a stream. m_nTagState records
 * how far the current start tag has got, and the tag manipulators use it to complete what is still
 * open, such as a quote or a ">". m_OpenElements is the stack from which end tags take their
 * names. FormatFixed stands apart and makes the text of real numbers.
 */
#include "markup/markup_writer.h"

#include <charconv>

namespace markup {

namespace {

constexpr std::string_view USER_DATA_HEADER = "<?TZ_xml KIVO USER DATA version=\"0.5\"?>";
constexpr std::string_view ANIMATION_HEADER = "<?TZ_xml TZ_AI_AS version=\"0.5\"?>";

}  // namespace

CMarkupWriter& CMarkupWriter::operator<<(const MarkupManipulator& manipulator) {
    switch (manipulator.kind) {
    case MarkupKind::UserDataHeader: WriteHeader(USER_DATA_HEADER); break;
    case MarkupKind::AnimationHeader: WriteHeader(ANIMATION_HEADER); break;
    case MarkupKind::StartTag:
        // Completes the parent's start tag before the child begins. The state needs no reset here
        // because both branches below set it.
        CloseOpenStartTag(false);
        m_bElementStarted = true;
        *m_pOut << '<';
        if (!manipulator.name.empty()) {
            *m_pOut << manipulator.name;
            m_OpenElements.push_back(manipulator.name);
            m_nTagState = TAG_NAMED;
        } else {
            m_PendingName.clear();
            m_nTagState = TAG_NAME_NEXT;
        }
        break;
    case MarkupKind::Attribute:
        if (m_nTagState == TAG_ATTRIBUTE) *m_pOut << '"';
        // A name given as text is complete once the first attribute arrives. Later attributes find
        // TAG_ATTRIBUTE and so do not push it twice.
        if (m_nTagState == TAG_NAME_NEXT) m_OpenElements.push_back(m_PendingName);
        // An attribute with no start tag open is dropped without output.
        if (m_nTagState != TAG_NONE) {
            *m_pOut << ' ' << manipulator.name << "=\"";
            m_nTagState = TAG_ATTRIBUTE;
        }
        break;
    case MarkupKind::CloseStartTag:
        CloseOpenStartTag(false);
        m_nTagState = TAG_NONE;
        break;
    case MarkupKind::EndTag: WriteEndTags(manipulator.name); break;
    }
    return *this;
}

CMarkupWriter& CMarkupWriter::operator<<(std::string_view text) {
    // The name goes to the stream at once and is also collected, because the end tag needs it
    // later.
    if (m_nTagState == TAG_NAME_NEXT) m_PendingName += text;
    *m_pOut << text;
    return *this;
}

void CMarkupWriter::Finish() {
    // This element was not pushed yet, so closing it here leaves the stack to its parents. A
    // second Finish, as from the destructor, writes nothing more.
    if (m_nTagState == TAG_NAME_NEXT) {
        *m_pOut << "/>" << LINE_END;
        m_nTagState = TAG_NONE;
    }
    while (!m_OpenElements.empty()) WriteEndTags({});
}

// Leaves m_nTagState as it is; each caller must set it afterwards.
void CMarkupWriter::CloseOpenStartTag(bool selfClosing) {
    if (m_nTagState == TAG_NAME_NEXT) m_OpenElements.push_back(m_PendingName);
    if (m_nTagState == TAG_ATTRIBUTE) *m_pOut << '"';
    if (m_nTagState != TAG_NONE) *m_pOut << (selfClosing ? "/>" : ">");
}

void CMarkupWriter::WriteHeader(std::string_view line) {
    if (m_bHeaderWritten || m_bElementStarted || m_nTagState != TAG_NONE) return;
    *m_pOut << line << LINE_END;
    m_bHeaderWritten = true;
}

void CMarkupWriter::WriteEndTags(const std::string& name) {
    while (!m_OpenElements.empty()) {
        if (m_nTagState == TAG_NONE) {
            *m_pOut << "</" << m_OpenElements.back() << '>' << LINE_END;
        } else {
            CloseOpenStartTag(true);
            m_nTagState = TAG_NONE;
        }
        // Has to come after CloseOpenStartTag, which may just have pushed the pending name. Only
        // the innermost element can end in "/>"; the ones around it get full end tags.
        const bool done = name.empty() || m_OpenElements.back() == name;
        m_OpenElements.pop_back();
        if (done) break;
    }
}

}  // namespace markup

namespace markup {

std::string FormatFixed(double value, int decimals, int width) {
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 89 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // The width only pads on the left and cuts nothing: 2 with no decimals and width 4 gives three
    // spaces and "2".
    if (int(text.size()) < width) text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

}  // namespace markup
