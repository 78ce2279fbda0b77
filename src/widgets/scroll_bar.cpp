/*
 * Runs a vertical scroll bar over a range whose end is exclusive, with two arrows, a paging track
 * and a draggable thumb. The thumb rectangle is derived from range, page size and position, and is
 * recomputed whenever one of them is set. Clicks, drags and ShowItem move the bar through
 * SetTrackPos, which limits the position before placing the thumb. Render picks one state for the
 * whole bar.
 */
#include <algorithm>

#include "widgets/controls.h"
#include "widgets/dialog.h"

namespace widgets {

using platform::Message;
using platform::MessageType;

namespace {
constexpr int MIN_THUMB = 8;
}

CScrollBar::CScrollBar(CDialog* dialog) : CControl(dialog, CONTROL_SCROLLBAR) {}

void CScrollBar::UpdateRects() {
    CControl::UpdateRects();
    const Rect& box = m_rcBoundingBox;
    // Limiting each arrow to a third of the height leaves room for the track: a 20 by 45 box gets
    // 15-pixel arrows and a 15-pixel track.
    const int arrow = std::min(box.Width(), box.Height() / 3);
    m_rcUpButton = {box.left, box.top, box.right, box.top + arrow};
    m_rcDownButton = {box.left, box.bottom - arrow, box.right, box.bottom};
    m_rcTrack = {box.left, m_rcUpButton.bottom, box.right, m_rcDownButton.top};
    UpdateThumbRect();
}

void CScrollBar::UpdateThumbRect() {
    const int span = m_nEnd - m_nStart;
    m_rcThumb = {m_rcTrack.left, m_rcTrack.top, m_rcTrack.right, m_rcTrack.top};
    m_bShowThumb = span > m_nPageSize && m_rcTrack.Height() > 0;
    if (!m_bShowThumb) return;
    // With a 160-pixel track, range 0 to 100 and page 10, the thumb is 16 high; position 45 puts
    // it 45 × 144 / 90 = 72 below the track's top. The check above keeps maxPosition positive, so
    // the division holds.
    const int height = std::max(m_rcTrack.Height() * m_nPageSize / span, std::min(MIN_THUMB, m_rcTrack.Height()));
    const int maxPosition = span - m_nPageSize;
    m_rcThumb.top = m_rcTrack.top + (m_nPosition - m_nStart) * (m_rcTrack.Height() - height) / maxPosition;
    m_rcThumb.bottom = m_rcThumb.top + height;
}

void CScrollBar::Cap() {
    // The last position still shows a full page. When everything fits, the inner max makes both
    // limits the start, as std::clamp needs a low bound no greater than the high one.
    m_nPosition = std::clamp(m_nPosition, m_nStart, std::max(m_nStart, m_nEnd - m_nPageSize));
}

void CScrollBar::SetTrackRange(int start, int end) {
    m_nStart = start;
    m_nEnd = std::max(start, end);
    Cap();
    UpdateThumbRect();
    Changed();
}

void CScrollBar::SetTrackPos(int position) {
    m_nPosition = position;
    Cap();
    UpdateThumbRect();
    Changed();
}

void CScrollBar::SetPageSize(int pageSize) {
    m_nPageSize = std::max(1, pageSize);
    Cap();
    UpdateThumbRect();
    Changed();
}

void CScrollBar::Scroll(int delta) { SetTrackPos(m_nPosition + delta); }

// Scrolls as little as possible: with position 10 and page 5, item 17 moves the position to 13,
// and an item already in view changes nothing.
void CScrollBar::ShowItem(int index) {
    index = std::clamp(index, m_nStart, std::max(m_nStart, m_nEnd - 1));
    if (index < m_nPosition)
        SetTrackPos(index);
    else if (index >= m_nPosition + m_nPageSize)
        SetTrackPos(index - m_nPageSize + 1);
}

bool CScrollBar::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    switch (message.type) {
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonDoubleClick:
        if (m_rcUpButton.Contains(x, y)) {
            Scroll(-1);
            return true;
        }
        if (m_rcDownButton.Contains(x, y)) {
            Scroll(1);
            return true;
        }
        // The thumb lies inside the track, so it must be tested first. The stored offset keeps the
        // grabbed point under the pointer.
        if (m_bShowThumb && m_rcThumb.Contains(x, y)) {
            m_bDrag = true;
            m_nThumbOffset = y - m_rcThumb.top;
            Changed();
            return true;
        }
        if (m_bShowThumb && m_rcTrack.Contains(x, y)) {
            // Paging moves one item less than a page, so one item stays in view, but always at
            // least one step.
            Scroll(y < m_rcThumb.top ? -(m_nPageSize - 1 > 0 ? m_nPageSize - 1 : 1) : std::max(1, m_nPageSize - 1));
            return true;
        }
        return false;
    case MessageType::LeftButtonUp:
        if (!m_bDrag) return false;
        m_bDrag = false;
        Changed();
        return true;
    case MessageType::MouseMove: {
        if (!m_bDrag) return false;
        const int free = m_rcTrack.Height() - m_rcThumb.Height();
        const int maxPosition = m_nEnd - m_nStart - m_nPageSize;
        if (free <= 0 || maxPosition <= 0) return true;
        const int top = std::clamp(y - m_nThumbOffset, m_rcTrack.top, m_rcTrack.top + free);
        // Inverse of the thumb placement, rounded to the nearest position: with 144 free pixels
        // and maxPosition 90, a top 73 pixels down gives (6570 + 72) / 144 = 46.
        SetTrackPos(m_nStart + ((top - m_rcTrack.top) * maxPosition + free / 2) / free);
        return true;
    }
    default:
        return false;
    }
}

void CScrollBar::Render(float elapsed) {
    int state = STATE_NORMAL;
    if (!m_bVisible)
        state = STATE_HIDDEN;
    else if (!m_bEnabled || !m_bShowThumb)
        state = STATE_DISABLED;
    else if (m_bDrag)
        state = STATE_PRESSED;
    else if (m_bMouseOver)
        state = STATE_MOUSEOVER;
    const float rate = state == STATE_PRESSED ? 0.0f : 0.8f;
    // The order must match the element indices: track, up arrow, down arrow, thumb.
    const Rect* places[4] = {&m_rcTrack, &m_rcUpButton, &m_rcDownButton, &m_rcThumb};
    bool blending = false;
    for (int i = 0; i < 4; ++i) {
        CElement* element = GetElement(i);
        if (!element) continue;
        blending |= element->TextureColor.Blend(state, elapsed, rate);
        // Skipped only after blending, so an undrawn thumb's colour still follows the state.
        if (i == 3 && !m_bShowThumb) continue;
        m_pDialog->DrawSprite(*element, *places[i]);
    }
    if (blending) m_pDialog->NoteBlending(*this);
}

}  // namespace widgets
