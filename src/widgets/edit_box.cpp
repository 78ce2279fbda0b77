/*
 * Implements a single-line text field: it turns keys, UTF-8 input, clipboard text and mouse
 * presses into edits of m_strText, and draws the framed box with its text, selection and caret.
 * The selection is the range between the anchor m_nSelStart and m_nCaret, in either order, and is
 * empty when they are equal. Edits and moves set the anchor first and end in PlaceCaret, which
 * clamps the indices, scrolls m_nFirstVisible, restarts the blink and reports the change. Hit
 * testing, scrolling and drawing all measure with Edges, so a click lands on the character drawn
 * there.
 */
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "platform/font.h"
#include "platform/keys.h"
#include "platform/text_input.h"
#include "widgets/controls.h"
#include "widgets/dialog.h"
#include "widgets/text_layout.h"

namespace widgets {

using platform::Message;
using platform::MessageType;

namespace {

// Counted in wchar_t units. SetText and InsertText cut whatever goes beyond it from the end of the
// incoming text.
constexpr size_t MAX_TEXT = 4096;
constexpr double CARET_BLINK = 0.53;  // seconds shown, then as long hidden
constexpr float FALLBACK_ADVANCE = 8;  // per character when the box has no font

// Malformed sequences become U+FFFD; control characters are dropped.
std::wstring FromUtf8(std::string_view text) {
    std::wstring result;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; a stray continuation byte such
        // as 0x82 gets 0 and is malformed. For C3 A9 the length is 2, the lead leaves 3, and 3 <<
        // 6 | 0x29 gives U+00E9.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (valid && (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        // A malformed sequence uses up one byte only, so decoding picks up again at the next
        // possible lead byte. A text ending in the cut sequence E2 82 therefore yields two U+FFFD.
        i += valid ? size_t(length) : 1;
        if (!valid) code = 0xFFFD;
        // This also drops tabs and line breaks, which keeps pasted text on one line: "a\r\nb"
        // becomes "ab".
        if (code < 0x20 || code == 0x7F) continue;
        result.push_back(wchar_t(code));
    }
    return result;
}

std::string ToUtf8(std::wstring_view text) {
    std::string result;
    for (wchar_t character : text) {
        // The ranges pick one to four bytes, each continuation byte carrying six bits. U+00E9
        // takes the second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
        const char32_t code = char32_t(character);
        if (code < 0x80) {
            result.push_back(char(code));
        } else if (code < 0x800) {
            result.push_back(char(0xC0 | (code >> 6)));
            result.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(char(0xE0 | (code >> 12)));
            result.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(char(0x80 | (code & 0x3F)));
        } else {
            result.push_back(char(0xF0 | (code >> 18)));
            result.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

bool IsWordCharacter(wchar_t character) { return std::iswalnum(wint_t(character)) || character == L'_'; }

}  // namespace

CEditBox::CEditBox(CDialog* dialog) : CControl(dialog, CONTROL_EDITBOX) {}

// A negative width counts as 0. The text area depends on the border, so the rectangles are rebuilt
// at once, which also scrolls the text to suit its new width.
void CEditBox::SetBorderWidth(int border) {
    m_nBorder = std::max(0, border);
    UpdateRects();
    Changed();
}

void CEditBox::SetSpacing(int spacing) {
    m_nSpacing = std::max(0, spacing);
    UpdateRects();
    Changed();
}

// Slot 0 is the inside and slots 1 to 8 are the frame, row by row from the top left; Render draws
// m_Elements[i] into m_rcRender[i], so both must keep this order. A box from 100,50 to 300,80 with
// border 6 has its inside from 106,56 to 294,74, and spacing 4 puts the text between 110 and 290.
void CEditBox::UpdateRects() {
    CControl::UpdateRects();
    const Rect& box = m_rcBoundingBox;
    const Rect area{box.left + m_nBorder, box.top + m_nBorder, box.right - m_nBorder, box.bottom - m_nBorder};
    m_rcRender[0] = area;
    m_rcRender[1] = {box.left, box.top, area.left, area.top};
    m_rcRender[2] = {area.left, box.top, area.right, area.top};
    m_rcRender[3] = {area.right, box.top, box.right, area.top};
    m_rcRender[4] = {box.left, area.top, area.left, area.bottom};
    m_rcRender[5] = {area.right, area.top, box.right, area.bottom};
    m_rcRender[6] = {box.left, area.bottom, area.left, box.bottom};
    m_rcRender[7] = {area.left, area.bottom, area.right, box.bottom};
    m_rcRender[8] = {area.right, area.bottom, box.right, box.bottom};
    // The text keeps its distance from the sides; vertically it may use the whole area.
    m_rcText = {area.left + m_nSpacing, area.top, area.right - m_nSpacing, area.bottom};
    // The caret keeps its index; the call is made to fit the scrolling to the new width.
    PlaceCaret(m_nCaret);
}

// Callers index this with caret positions from 0 to the text length, so it needs one entry more
// than there are characters. Without a font "abc" gives 0, 8, 16, 24.
std::vector<float> CEditBox::Edges() const {
    const CElement* element = m_Elements.empty() ? nullptr : &m_Elements[0];
    platform::Font* font = element ? m_pDialog->GetFont(element->iFont) : nullptr;
    if (font) return CharacterEdges(*font, m_strText);
    std::vector<float> edges(m_strText.size() + 1);
    for (size_t i = 0; i < edges.size(); ++i) edges[i] = FALLBACK_ADVANCE * float(i);
    return edges;
}

// Adding the edge of the first shown character turns the window position into a distance from the
// start of the whole text. With edges 0, 8, 16, 24 and a point 13 pixels in, edge 16 is nearest
// and the result is 2. A tie keeps the left edge, and points beyond either end give the first or
// last position that is nearest.
int CEditBox::CharacterAt(int x) const {
    const std::vector<float> edges = Edges();
    const float wanted = float(x - m_rcText.left) + edges[size_t(FirstShown())];
    // The caret goes to the nearest character edge.
    int best = 0;
    float bestDistance = std::abs(wanted);
    for (int i = 1; i <= int(m_strText.size()); ++i) {
        const float distance = std::abs(edges[size_t(i)] - wanted);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Callers may pass a position one step outside the text, as the arrow keys do at its ends, because
// it is clamped here. The anchor is only clamped, never moved to the caret, so a caller that wants
// no selection must set m_nSelStart itself. m_strText must already hold its new content.
void CEditBox::PlaceCaret(int caret) {
    const int length = int(m_strText.size());
    m_nCaret = std::clamp(caret, 0, length);
    m_nSelStart = std::clamp(m_nSelStart, 0, length);
    m_nFirstVisible = std::clamp(m_nFirstVisible, 0, length);
    const float width = float(std::max(1, m_rcText.Width()));
    const std::vector<float> edges = Edges();
    auto x = [&](int index) { return edges[size_t(index)]; };
    // The loops below leave one pixel of the width for the caret. With 8 pixels per character,
    // width 41 and the caret at the end of 10 characters, the first visible index rises to 5,
    // where 80 - 40 fits into 40.
    if (m_nCaret < m_nFirstVisible) m_nFirstVisible = m_nCaret;
    while (m_nFirstVisible < m_nCaret && x(m_nCaret) - x(m_nFirstVisible) > width - 1) ++m_nFirstVisible;
    // Text scrolled away at the left comes back when there is room at the right.
    while (m_nFirstVisible > 0 && x(length) - x(m_nFirstVisible - 1) <= width - 1) --m_nFirstVisible;
    // Restarting the blink keeps the caret visible right after each move or keystroke.
    m_fCaretStart = m_pDialog ? m_pDialog->Context().fTime : 0;
    Changed();
}

void CEditBox::SetSelection(int start, int caret) {
    m_nSelStart = std::clamp(start, 0, int(m_strText.size()));
    PlaceCaret(caret);
}

std::wstring CEditBox::GetSelectedText() const {
    const int first = std::min(m_nSelStart, m_nCaret), last = std::max(m_nSelStart, m_nCaret);
    return m_strText.substr(size_t(first), size_t(last - first));
}

// With selectAll the anchor stays at 0 while the caret goes to the end, so the next typed text
// replaces everything.
void CEditBox::SetText(std::wstring_view text, bool selectAll) {
    m_strText = std::wstring(text.substr(0, MAX_TEXT));
    m_nFirstVisible = 0;
    m_nSelStart = selectAll ? 0 : int(m_strText.size());
    PlaceCaret(int(m_strText.size()));
}

void CEditBox::ClearText() { SetText(L""); }

void CEditBox::SetPlaceholder(std::wstring_view hint) {
    m_strPlaceholder = hint;
    Changed();
}

// With an empty selection this erases nothing, so InsertText and the key handling can call it
// without a test. It leaves anchor and caret together at the left end of the range.
void CEditBox::DeleteSelection() {
    const int first = std::min(m_nSelStart, m_nCaret), last = std::max(m_nSelStart, m_nCaret);
    m_strText.erase(size_t(first), size_t(last - first));
    m_nSelStart = first;
    PlaceCaret(first);
}

// The selection goes first, so its space counts as room: in a full box with 10 characters
// selected, a paste of 15 keeps its first 10. The inner minimum keeps the unsigned subtraction
// from wrapping.
void CEditBox::InsertText(std::wstring_view text) {
    DeleteSelection();
    const size_t room = MAX_TEXT - std::min(MAX_TEXT, m_strText.size());
    text = text.substr(0, room);
    m_strText.insert(size_t(m_nCaret), text);
    m_nSelStart = m_nCaret + int(text.size());
    PlaceCaret(m_nSelStart);
}

// An empty selection leaves the clipboard's present content alone.
void CEditBox::CopyToClipboard() const {
    if (m_nSelStart != m_nCaret) platform::SetClipboardText(ToUtf8(GetSelectedText()));
}

void CEditBox::PasteFromClipboard() { InsertText(FromUtf8(platform::GetClipboardText())); }

// Returns true for text input and for every key press but Tab, even when the key changes nothing;
// other message types return false.
bool CEditBox::HandleKeyboard(const Message& message) {
    if (message.type == MessageType::TextInput) {
        InsertText(FromUtf8(message.text));
        return true;
    }
    if (message.type != MessageType::KeyDown) return false;
    namespace key = platform::key;
    const bool shift = message.modifiers & platform::MOD_SHIFT;
    const bool control = message.modifiers & platform::MOD_CONTROL;
    const int length = int(m_strText.size());
    const bool selection = m_nSelStart != m_nCaret;
    // With Shift the anchor stays behind and the selection stretches to the new caret; without it
    // the two meet and the selection ends.
    auto moveTo = [&](int caret) {
        if (!shift) m_nSelStart = std::clamp(caret, 0, length);
        PlaceCaret(caret);
    };
    // Skips separators, then the word before them. In "one, two" it goes from 8 to 5 and from
    // there to 0; wordRight goes the other way from 0 to 5, the start of the next word.
    auto wordLeft = [&] {
        int i = m_nCaret;
        while (i > 0 && !IsWordCharacter(m_strText[size_t(i - 1)])) --i;
        while (i > 0 && IsWordCharacter(m_strText[size_t(i - 1)])) --i;
        return i;
    };
    auto wordRight = [&] {
        int i = m_nCaret;
        while (i < length && IsWordCharacter(m_strText[size_t(i)])) ++i;
        while (i < length && !IsWordCharacter(m_strText[size_t(i)])) ++i;
        return i;
    };
    switch (message.key) {
    // Tab goes on to the window, which moves between fields.
    case key::Tab: return false;
    // Escape leaves the field, so a press meant to drop the typing never quits the program.
    case key::Escape: m_pDialog->ClearFocus(); return true;
    case key::Home: moveTo(0); break;
    case key::End: moveTo(length); break;
    // A plain arrow with a selection drops it and goes to its end on that side instead of
    // stepping: with 2 to 5 selected, Left gives 2 and Right gives 5.
    case key::Left:
        if (control)
            moveTo(wordLeft());
        else if (selection && !shift)
            moveTo(std::min(m_nSelStart, m_nCaret));
        else
            moveTo(m_nCaret - 1);
        break;
    case key::Right:
        if (control)
            moveTo(wordRight());
        else if (selection && !shift)
            moveTo(std::max(m_nSelStart, m_nCaret));
        else
            moveTo(m_nCaret + 1);
        break;
    case key::Back:
        // Without a selection the anchor is moved to make one over the character or word to
        // remove. At the start of the text it stays empty and nothing is erased.
        if (!selection && m_nCaret > 0) m_nSelStart = control ? wordLeft() : m_nCaret - 1;
        DeleteSelection();
        break;
    case key::Delete:
        // Shift+Delete cuts, so the copy has to be taken while the range still exists.
        if (shift && selection) CopyToClipboard();
        if (!selection && m_nCaret < length) m_nSelStart = control ? wordRight() : m_nCaret + 1;
        DeleteSelection();
        break;
    case key::Insert:
        if (control) CopyToClipboard();
        if (shift) PasteFromClipboard();
        break;
    case 'A':
        if (control) SetSelection(0, length);
        break;
    case 'C':
        if (control) CopyToClipboard();
        break;
    case 'X':
        if (control) {
            CopyToClipboard();
            DeleteSelection();
        }
        break;
    case 'V':
        if (control) PasteFromClipboard();
        break;
    default:
        // Other keys type text (it comes as text input) and must not reach the window's
        // key table while the box has the focus.
        break;
    }
    return true;
}

// Only a press has to lie inside the box. Moves and the release count wherever the pointer is
// while m_bMouseDrag is set, so a selection can be dragged past the sides.
bool CEditBox::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    switch (message.type) {
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonDoubleClick: {
        if (!m_rcBoundingBox.Contains(x, y)) return false;
        // OnFocusIn resets the scrolling, so focus is requested before CharacterAt measures
        // against it.
        m_pDialog->RequestFocus(this);
        const int caret = CharacterAt(x);
        if (message.type == MessageType::LeftButtonDoubleClick) {
            // A double click selects the word under the cursor.
            int first = caret, last = caret;
            while (first > 0 && IsWordCharacter(m_strText[size_t(first - 1)])) --first;
            while (last < int(m_strText.size()) && IsWordCharacter(m_strText[size_t(last)])) ++last;
            // Returning without setting m_bMouseDrag keeps later pointer moves from altering the
            // selected word.
            SetSelection(first, last);
            return true;
        }
        m_bMouseDrag = true;
        // A Shift press keeps the old anchor and so extends the selection to the clicked place.
        if (!(message.modifiers & platform::MOD_SHIFT)) m_nSelStart = caret;
        PlaceCaret(caret);
        return true;
    }
    case MessageType::MouseMove:
        if (!m_bMouseDrag) return false;
        PlaceCaret(CharacterAt(x));
        return true;
    case MessageType::LeftButtonUp:
        if (!m_bMouseDrag) return false;
        m_bMouseDrag = false;
        return true;
    default:
        return false;
    }
}

void CEditBox::OnFocusIn() {
    // The text was shown from its start; it scrolls from there as the caret moves.
    m_nFirstVisible = 0;
    CControl::OnFocusIn();
    m_fCaretStart = m_pDialog ? m_pDialog->Context().fTime : 0;
    platform::StartTextInput();
}

void CEditBox::OnFocusOut() {
    CControl::OnFocusOut();
    // A drag cut short by the loss of focus must not go on with the next pointer move.
    m_bMouseDrag = false;
    platform::StopTextInput();
}

// Even intervals show the caret and odd ones hide it: 0.6 seconds after a move gives interval 1,
// hidden, and 1.2 gives 2, shown. A time before the start counts as shown.
bool CEditBox::CaretShownAt(double time) const {
    if (!m_bHasFocus) return false;
    const double since = time - m_fCaretStart;
    return since < 0 || int(since / CARET_BLINK) % 2 == 0;
}

// Draws nothing until all nine frame elements are there. The frame is blended and drawn for a
// hidden box too, so that it can fade out, while text and caret stop at once.
void CEditBox::Render(float elapsed) {
    if (m_Elements.size() < 9) return;
    const int state = !m_bVisible ? STATE_HIDDEN : !m_bEnabled ? STATE_DISABLED : STATE_NORMAL;
    bool blending = false;
    for (int i = 0; i < 9; ++i) {
        CElement& element = m_Elements[size_t(i)];
        // The |= evaluates Blend for every element, even after one has reported that it is still
        // blending.
        blending |= element.TextureColor.Blend(state, elapsed, element.m_bInstantColor ? 0.0f : 0.7f);
        m_pDialog->DrawSprite(element, m_rcRender[i]);
    }
    if (blending) m_pDialog->NoteBlending(*this);
    if (!m_bVisible) return;

    // The text scrolled to its first visible character, the selection over it, the caret.
    CElement text = m_Elements[0];
    // The changes to format and font colour go to a copy, so the stored element stays as it was
    // set.
    text.dwTextFormat = TEXT_LEFT | TEXT_VCENTER;
    const std::vector<float> edges = Edges();
    auto TextX = [&](int index) { return edges[size_t(index)]; };
    // Where character 0 would lie so that the first shown one falls on the left side of the text
    // area. With 8 pixels per character, first shown 5 and a left side at 110, it is 70.
    const float origin = float(m_rcText.left) - TextX(FirstShown());
    // Draws the characters from first up to but not including last in one colour. The rectangle
    // reaches far past the right side, which leaves the trimming of long text to the clip.
    auto piece = [&](int first, int last, uint32_t color) {
        if (first >= last) return;
        text.FontColor.Current = ToFloatColor(color);
        const int left = int(std::lround(origin + TextX(first)));
        m_pDialog->DrawText(std::wstring_view(m_strText).substr(size_t(first), size_t(last - first)), text,
                            {left, m_rcText.top, m_rcText.right + 4096, m_rcText.bottom});
    };
    const int first = std::min(m_nSelStart, m_nCaret), last = std::max(m_nSelStart, m_nCaret);
    const Rect clip{m_rcText.left - m_nSpacing, m_rcText.top, m_rcText.right + m_nSpacing, m_rcText.bottom};
    m_pDialog->SetClip(clip);
    const bool showSelection = m_bHasFocus && first != last;
    // The range is kept without focus but not shown. The background goes down first, then the text
    // in up to three runs, because each run has a single colour.
    if (showSelection) {
        const int left = int(std::lround(origin + TextX(first))), right = int(std::lround(origin + TextX(last)));
        m_pDialog->DrawRect({left, m_rcText.top + 1, right, m_rcText.bottom - 1}, m_SelBkColor);
        piece(0, first, m_TextColor);
        piece(first, last, m_SelTextColor);
        piece(last, int(m_strText.size()), m_TextColor);
    } else if (m_strText.empty() && !m_bHasFocus && !m_strPlaceholder.empty()) {
        text.FontColor.Current = ToFloatColor(m_PlaceholderColor);
        m_pDialog->DrawText(m_strPlaceholder, text, m_rcText);
    } else {
        piece(0, int(m_strText.size()), m_TextColor);
    }
    if (CaretShownAt(m_pDialog->Context().fTime)) {
        const int x = int(std::lround(origin + TextX(m_nCaret)));
        m_pDialog->DrawRect({x, m_rcText.top + 2, x + 1, m_rcText.bottom - 2}, m_CaretColor);
    }
    // The clip would otherwise still apply to what is drawn after this box.
    m_pDialog->ResetClip();
}

}  // namespace widgets
