/*
 * Mouse, wheel and key input becomes an integer value, and that value becomes the place of the
 * thumb. Input goes through SetValue, which clamps, moves the thumb and sends the change event.
 * UpdateRects maps the value to pixels and ValueFromX maps pixels back, so the two have to use the
 * same scale. A press starts a drag whose state lives in the members until the release, and Render
 * draws the rectangles that UpdateRects left.
 */
#include <algorithm>
#include <cmath>

#include "platform/keys.h"
#include "widgets/controls.h"
#include "widgets/dialog.h"
#include "shared/widget_state.h"

namespace widgets {

using platform::Message;
using platform::MessageType;

// The bounds may come in either order. UpdateRects is called again because SetValue returns early
// when the value still fits: at 50, going from 0..100 to 0..200 keeps the value but moves the
// thumb from the middle to a quarter.
void CSlider::SetRange(int min, int max) {
    m_nMin = std::min(min, max);
    m_nMax = std::max(min, max);
    SetValue(m_nValue);
    UpdateRects();
    Changed();
}

// The comparison comes after the clamp, so pushing past an end sends no event.
void CSlider::SetValue(int value, bool fromInput) {
    value = std::clamp(value, m_nMin, m_nMax);
    if (value == m_nValue) return;
    m_nValue = value;
    UpdateRects();
    Changed();
    m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, fromInput, this);
}

void CSlider::UpdateRects() {
    CControl::UpdateRects();
    // The thumb keeps its picture's proportions at the slider's height.
    const int height = m_rcBoundingBox.Height();
    int width = height;
    if (const CElement* thumb = GetElement(1); thumb && thumb->rcTexture.Height() != 0)
        width = int(std::lround(double(height) * std::abs(thumb->rcTexture.Width()) / std::abs(thumb->rcTexture.Height())));
    // The inner max keeps the upper limit from falling below 3, as std::clamp needs: at height 1
    // both limits are 3.
    width = std::clamp(width, 3, std::max(3, 2 * height));
    const int range = std::max(1, m_nMax - m_nMin);
    // The centre runs from edge to edge: with left 100, width 200 and range 0..10, value 5 gives
    // 200. At the ends half the thumb sticks out of the box, which is why ContainsPoint tests both
    // rectangles.
    const int centre = m_rcBoundingBox.left + int(std::lround(double(m_nValue - m_nMin) * m_rcBoundingBox.Width() / range));
    m_rcButton = {centre - width / 2, m_rcBoundingBox.top, centre - width / 2 + width, m_rcBoundingBox.bottom};
}

bool CSlider::ContainsPoint(int x, int y) const { return m_rcBoundingBox.Contains(x, y) || m_rcButton.Contains(x, y); }

int CSlider::ValueFromX(int x) const {
    const int width = std::max(1, m_rcBoundingBox.Width());
    // Rounds to the nearest value without clamping, which is left to SetValue. With left 100,
    // width 200 and range 0..10, x 109 gives 0 and x 110 gives 1.
    return int(std::floor(0.5 + m_nMin + double(x - m_rcBoundingBox.left) * (m_nMax - m_nMin) / width));
}

bool CSlider::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    // The shared-strip page's slider listens only while that page is current.
    if (m_nPage == PAGE_SHARED_STRIPS && m_pDialog->Context().nPanelPage != PAGE_SHARED_STRIPS) return false;
    switch (message.type) {
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonDoubleClick:
        if (!ContainsPoint(x, y)) return false;
        m_pDialog->RequestFocus(this);
        // A press beside the thumb brings it under the cursor; either way the drag starts.
        if (!m_rcButton.Contains(x, y)) SetValue(ValueFromX(x), true);
        m_bPressed = true;
        m_nDragX = x;
        // Taken after the thumb may have jumped. Keeping the grip's distance from the centre stops
        // the thumb from shifting on the first move.
        m_nDragOffset = x - (m_rcButton.left + m_rcButton.right) / 2;
        g_bSliderDrag = 1;
        Changed();
        return true;
    case MessageType::MouseMove:
        if (!m_bPressed) return false;
        // Fine adjustment takes one step per move message, however far the cursor went.
        if (m_pDialog->Context().bFineAdjust) {
            if (x > m_nDragX) SetValue(m_nValue + 1, true);
            if (x < m_nDragX) SetValue(m_nValue - 1, true);
        } else {
            SetValue(ValueFromX(x - m_nDragOffset), true);
        }
        m_nDragX = x;
        return true;
    case MessageType::LeftButtonUp:
        if (!m_bPressed) return false;
        m_bPressed = false;
        g_bSliderDrag = 0;
        Changed();
        // Sent even if the value never changed, so a listener also learns that the drag ended.
        m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
        return true;
    case MessageType::MouseWheel:
        if (!ContainsPoint(x, y)) return false;
        SetValue(m_nValue + message.wheel, true);
        return true;
    default:
        return false;
    }
}

bool CSlider::HandleKeyboard(const Message& message) {
    if (message.type != MessageType::KeyDown) return false;
    namespace key = platform::key;
    // At least 1, or a range under 10 would not move at all.
    const int page = std::max(1, (m_nMax - m_nMin) / 10);
    switch (message.key) {
    case key::Home: SetValue(m_nMin, true); return true;
    case key::End: SetValue(m_nMax, true); return true;
    case key::Left: case key::Down: SetValue(m_nValue - 1, true); return true;
    case key::Right: case key::Up: SetValue(m_nValue + 1, true); return true;
    case key::PageDown: SetValue(m_nValue - page, true); return true;
    case key::PageUp: SetValue(m_nValue + page, true); return true;
    default: return false;
    }
}

void CSlider::Render(float elapsed) {
    CElement* track = GetElement(0);
    CElement* thumb = GetElement(1);
    if (!track || !thumb) return;
    const int state = DrawState(m_bPressed);
    const float rate = state == STATE_PRESSED || track->m_bInstantColor ? 0.0f : 0.7f;
    bool blending = track->TextureColor.Blend(state, elapsed, rate);
    m_pDialog->DrawSprite(*track, m_rcBoundingBox);
    // Joined with |= so that the thumb's colour advances even while the track is still blending;
    // || would skip the call.
    blending |= thumb->TextureColor.Blend(state, elapsed, rate);
    m_pDialog->DrawSprite(*thumb, m_rcButton);
    if (blending) m_pDialog->NoteBlending(*this);
}

}  // namespace widgets
