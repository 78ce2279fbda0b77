/*
 * Implements a drop-down list: a text box with a button, plus a list and scroll bar that take part
 * only while m_bOpened is set. UpdateRects derives the rectangles from position and size, and
 * LayoutItems places the rows by the scroll position, so code that moves the bar or changes the
 * items calls LayoutItems afterwards. m_iSelected is the chosen item and m_iFocused the
 * highlighted one; they differ only while the list is open, and closing drops an unconfirmed
 * highlight. Input goes through Select, which sends an event, whereas the SetSelectedBy methods
 * change the selection silently.
 */
#include <algorithm>
#include <new>

#include "platform/font.h"
#include "platform/keys.h"
#include "widgets/controls.h"
#include "widgets/dialog.h"

namespace widgets {

using platform::Message;
using platform::MessageType;

namespace {
constexpr int WHEEL_LINES = 3;
}

CComboBox::CComboBox(CDialog* dialog) : CControl(dialog, CONTROL_COMBOBOX), m_ScrollBar(dialog) {}

void CComboBox::UpdateRects() {
    CControl::UpdateRects();
    const Rect& box = m_rcBoundingBox;
    m_rcButton = {box.right - box.Height(), box.top, box.right, box.bottom};
    m_rcText = {box.left, box.top, m_rcButton.left, box.bottom};
    // The list opens below the box, or above it when the dialog ends first; where neither
    // has room it takes the larger side, cut to the dialog.
    int top = box.bottom, height = m_nDropHeight;
    const int dialogHeight = m_pDialog ? m_pDialog->GetHeight() : 0;
    // Without a dialog height to measure against, the list opens below at its full height.
    if (dialogHeight > 0 && box.bottom + height > dialogHeight) {
        const int below = dialogHeight - box.bottom, above = box.top;
        // With a dialog 100 high, a box from 50 to 70 and a drop height of 80, there is 30 below
        // and 50 above: the list goes above, cut to 50, with its top at 0.
        if (above >= height || above > below) {
            height = std::min(height, above);
            top = box.top - height;
        } else {
            height = std::max(0, below);
        }
    }
    // The bar takes the right end of the text's width, so the list stops where the bar begins.
    m_rcDropdown = {m_rcText.left, top, m_rcText.right - m_nScrollBarWidth, top + height};
    m_rcDropdownText = {m_rcDropdown.left + 3, m_rcDropdown.top + 2, m_rcDropdown.right - 3, m_rcDropdown.bottom - 2};
    m_ScrollBar.SetLocation(m_rcDropdown.right, m_rcDropdown.top);
    m_ScrollBar.SetSize(m_nScrollBarWidth, height);
    LayoutItems();
}

// Places the items from the given index on, using the current m_rcDropdownText and scroll
// position. With 5 rows to a page and the bar at 3, item 3 lands in row 0 and items 3 to 7 are
// visible.
void CComboBox::LayoutItems(size_t from) {
    const CElement* dropdown = GetElement(2);
    platform::Font* font = dropdown ? m_pDialog->GetFont(dropdown->iFont) : nullptr;
    const int itemHeight = font ? font->LineHeight() : 16;
    // At least one row, even where the list was cut to no height.
    const int page = std::max(1, m_rcDropdownText.Height() / itemHeight);
    m_ScrollBar.SetPageSize(page);
    m_ScrollBar.SetTrackRange(0, int(m_Items.size()));
    const int first = m_ScrollBar.GetTrackPos();
    for (size_t i = from; i < m_Items.size(); ++i) {
        const int row = int(i) - first;
        ComboBoxItem& item = m_Items[i];
        item.bVisible = row >= 0 && row < page;
        const int top = m_rcDropdownText.top + row * itemHeight;
        // Hidden items get rectangles too, lying outside the list, so bVisible has to be tested
        // before rcActive is used for hits or drawing.
        item.rcActive = {m_rcDropdownText.left, top, m_rcDropdownText.right, top + itemHeight};
    }
}

bool CComboBox::ContainsPoint(int x, int y) const { return m_rcBoundingBox.Contains(x, y); }

void CComboBox::Open() {
    if (m_bOpened) return;
    m_bOpened = true;
    m_iFocused = m_iSelected;
    // This may move the scroll position, so the rows are laid out after it.
    if (m_iFocused >= 0) m_ScrollBar.ShowItem(m_iFocused);
    LayoutItems();
    Changed();
}

void CComboBox::Close() {
    if (!m_bOpened) return;
    m_bOpened = false;
    m_iFocused = m_iSelected;
    Changed();
}

// Both indices are set before the event goes out, so a handler already reads the new selection. An
// index out of range is ignored without an event.
void CComboBox::Select(int index, bool fromInput) {
    if (index < 0 || index >= int(m_Items.size())) return;
    m_iSelected = m_iFocused = index;
    Changed();
    m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, fromInput, this);
}

bool CComboBox::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    // While the list is open the bar is asked first; when it takes a message its position may have
    // changed, so the rows are placed again.
    if (m_bOpened && m_ScrollBar.HandleMouse(message, x, y)) {
        LayoutItems();
        return true;
    }
    switch (message.type) {
    case MessageType::MouseMove:
        if (!m_bOpened || !m_rcDropdown.Contains(x, y)) return false;
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i].bVisible && m_Items[i].rcActive.Contains(x, y) && m_iFocused != int(i)) {
                m_iFocused = int(i);
                Changed();
            }
        return true;
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonDoubleClick:
        if (ContainsPoint(x, y)) {
            m_bPressed = true;
            m_pDialog->RequestFocus(this);
            if (m_bOpened)
                Close();
            else
                Open();
            Changed();
            return true;
        }
        if (m_bOpened && m_rcDropdown.Contains(x, y)) {
            for (size_t i = 0; i < m_Items.size(); ++i)
                if (m_Items[i].bVisible && m_Items[i].rcActive.Contains(x, y)) {
                    // Pressing the item that is already selected just closes the list, without an
                    // event.
                    if (int(i) != m_iSelected)
                        Select(int(i), true);
                    Close();
                    // The event sent by Select may have led a handler to change m_Items, so the
                    // loop must not go on.
                    break;
                }
            return true;
        }
        // A press anywhere else closes the list and goes on to whatever is there.
        Close();
        return false;
    case MessageType::LeftButtonUp:
        // The release is taken wherever the pointer is, provided the press began on the box.
        if (!m_bPressed) return false;
        m_bPressed = false;
        Changed();
        return true;
    case MessageType::MouseWheel:
        if (m_bOpened) {
            // A positive wheel value moves towards the start of the list: 1 scrolls by -3 rows. An
            // open list takes the wheel wherever the pointer is.
            m_ScrollBar.Scroll(-message.wheel * WHEEL_LINES);
            LayoutItems();
            return true;
        }
        if (!ContainsPoint(x, y) || m_Items.empty()) return false;
        // A closed box steps through the items themselves: from item 4, a wheel value of 1 selects
        // item 3, and the clamp stops at either end.
        Select(std::clamp(m_iSelected - message.wheel, 0, int(m_Items.size()) - 1), true);
        return true;
    default:
        return false;
    }
}

bool CComboBox::HandleKeyboard(const Message& message) {
    if (message.type != MessageType::KeyDown) return false;
    namespace key = platform::key;
    const int count = int(m_Items.size());
    switch (message.key) {
    case key::Return:
        if (!m_bOpened) return false;
        // Select has to come before Close, which sets m_iFocused back to m_iSelected and would
        // lose the highlighted choice.
        if (m_iFocused >= 0 && m_iFocused != m_iSelected) Select(m_iFocused, true);
        Close();
        return true;
    case key::Escape:
        if (!m_bOpened) return false;
        Close();
        return true;
    case key::F1 + 3:  // F4 opens and closes the list, as in any drop-down
        m_bOpened ? Close() : Open();
        return true;
    case key::Left:
    case key::Up:
    case key::Right:
    case key::Down: {
        if (count == 0) return true;
        const int step = message.key == key::Left || message.key == key::Up ? -1 : 1;
        // Stops at the ends instead of wrapping: with 5 items, Down on item 4 stays at 4.
        const int next = std::clamp((m_bOpened ? m_iFocused : m_iSelected) + step, 0, count - 1);
        // In an open list the arrows move only the highlight, and Return confirms it. In a closed
        // one they select at once and the event goes out.
        if (m_bOpened) {
            m_iFocused = next;
            m_ScrollBar.ShowItem(next);
            LayoutItems();
            Changed();
        } else if (next != m_iSelected) {
            Select(next, true);
        }
        return true;
    }
    default:
        return false;
    }
}

void CComboBox::OnFocusOut() {
    CControl::OnFocusOut();
    Close();
}

// Steps to the next item and wraps round: of three items, 2 is followed by 0. An open list ignores
// the hotkey.
void CComboBox::OnHotkey() {
    if (m_bOpened || m_iSelected < 0 || m_Items.empty()) return;
    Select((m_iSelected + 1) % int(m_Items.size()), true);
}

platform::Result CComboBox::AddItem(std::wstring_view text, void* data) {
    try {
        // If memory runs out, push_back leaves the list as it was, so the caller gets an error and
        // an unchanged box.
        m_Items.push_back({std::wstring(text), data, {}, false});
    } catch (const std::bad_alloc&) {
        return platform::Result::OutOfMemory;
    }
    // The first item is selected, as a list always shows one when it has any.
    if (m_Items.size() == 1) m_iSelected = m_iFocused = 0;
    // A longer list keeps the scroll position, so only the new item needs its place:
    // filling a list stays linear in its length.
    LayoutItems(m_Items.size() - 1);
    Changed();
    return platform::Result::Ok;
}

void CComboBox::RemoveItem(int index) {
    if (index < 0 || index >= int(m_Items.size())) return;
    m_Items.erase(m_Items.begin() + index);
    const int last = int(m_Items.size()) - 1;
    // Keeps the same item selected when an earlier one goes: selected 2, removed 0, now 1. If the
    // selected item itself goes, its successor takes over the index, or the new last item if there
    // is none; removing the only item gives -1. No event is sent.
    if (m_iSelected > index || m_iSelected > last) --m_iSelected;
    if (m_iSelected < 0 && last >= 0) m_iSelected = 0;
    m_iFocused = m_iSelected;
    LayoutItems();
    Changed();
}

void CComboBox::RemoveAllItems() {
    m_Items.clear();
    m_iSelected = m_iFocused = -1;
    LayoutItems();
    Changed();
}

int CComboBox::FindItem(std::wstring_view text, int start) const {
    // A negative start counts as 0, and a start past the end finds nothing. The text must match
    // exactly, including case.
    for (int i = std::max(0, start); i < int(m_Items.size()); ++i)
        if (m_Items[size_t(i)].strText == text) return i;
    return -1;
}

// The pointer leads into m_Items, so adding or removing items can make it invalid.
const ComboBoxItem* CComboBox::GetItem(int index) const {
    return index >= 0 && index < int(m_Items.size()) ? &m_Items[size_t(index)] : nullptr;
}

void* CComboBox::GetItemData(int index) const {
    const ComboBoxItem* item = GetItem(index);
    return item ? item->pData : nullptr;
}

void* CComboBox::GetSelectedData() const { return GetItemData(m_iSelected); }

// Unlike Select, this sends no event, so code can set the selection without setting off its own
// handler.
bool CComboBox::SetSelectedByIndex(int index) {
    if (index < 0 || index >= int(m_Items.size())) return false;
    m_iSelected = m_iFocused = index;
    Changed();
    return true;
}

bool CComboBox::SetSelectedByData(void* data) {
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].pData == data) return SetSelectedByIndex(int(i));
    return false;
}

// A text that is not found gives -1, which SetSelectedByIndex refuses with false.
bool CComboBox::SetSelectedByText(std::wstring_view text) { return SetSelectedByIndex(FindItem(text)); }

void CComboBox::SetDropHeight(int height) {
    m_nDropHeight = std::max(0, height);
    UpdateRects();
    Changed();
}

void CComboBox::Render(float elapsed) {
    CElement* main = GetElement(0);
    CElement* button = GetElement(1);
    CElement* dropdown = GetElement(2);
    CElement* selection = GetElement(3);
    // All four elements are needed; with one missing, nothing is drawn, not even the box.
    if (!main || !button || !dropdown || !selection) return;
    const int state = DrawState(m_bPressed);
    const float rate = state == STATE_PRESSED || main->m_bInstantColor ? 0.0f : 0.8f;
    bool blending = false;

    if (m_bOpened) {
        // Open: the list below the box, its bar, the highlighted item and the texts.
        dropdown->TextureColor.Blend(STATE_NORMAL, elapsed, 0.0f);
        dropdown->FontColor.Blend(STATE_NORMAL, elapsed, 0.0f);
        selection->TextureColor.Blend(STATE_NORMAL, elapsed, 0.0f);
        selection->FontColor.Blend(STATE_NORMAL, elapsed, 0.0f);
        m_pDialog->DrawSprite(*dropdown, m_rcDropdown);
        // A long item is cut at the bar, never drawn under it.
        m_pDialog->SetClip(m_rcDropdown);
        for (size_t i = 0; i < m_Items.size(); ++i) {
            const ComboBoxItem& item = m_Items[i];
            if (!item.bVisible) continue;
            if (int(i) == m_iFocused) {
                m_pDialog->DrawSprite(*selection, item.rcActive);
                m_pDialog->DrawText(item.strText, *selection, item.rcActive);
            } else {
                m_pDialog->DrawText(item.strText, *dropdown, item.rcActive);
            }
        }
        m_pDialog->ResetClip();
        m_ScrollBar.Render(elapsed);
    }
    // The |= runs each Blend whatever the earlier ones returned; a short-circuiting || would leave
    // some colours behind.
    blending |= main->TextureColor.Blend(state, elapsed, rate);
    blending |= main->FontColor.Blend(state, elapsed, rate);
    m_pDialog->DrawSprite(*main, m_rcText);
    if (const ComboBoxItem* item = GetSelectedItem()) {
        const Rect inner{m_rcText.left + 3, m_rcText.top, m_rcText.right - 2, m_rcText.bottom};
        m_pDialog->SetClip(m_rcText);
        m_pDialog->DrawText(item->strText, *main, inner);
        m_pDialog->ResetClip();
    }
    blending |= button->TextureColor.Blend(state, elapsed, rate);
    m_pDialog->DrawSprite(*button, m_rcButton);
    if (blending) m_pDialog->NoteBlending(*this);
}

}  // namespace widgets
