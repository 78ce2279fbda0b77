// The base control and the kinds that only show something or take presses: static
// text, image, gauge and the two-state button.
#include <algorithm>
#include <cmath>

#include "widgets/controls.h"
#include "widgets/dialog.h"
#include "widgets/gauge_figures.h"
#include "shared/widget_state.h"

namespace widgets {

using platform::Message;
using platform::MessageType;

namespace {

// A double-click message counts as a press as well, so the second of two quick clicks is not lost.
bool IsPress(MessageType type) {
    return type == MessageType::LeftButtonDown || type == MessageType::LeftButtonDoubleClick;
}

}  // namespace

// --- CControl ----------------------------------------------------------------

int CControl::DrawState(bool pressed) const {
    // The first state that applies wins: a disabled control never looks pressed, and the pointer
    // over a control hides its focus look.
    if (!m_bVisible) return STATE_HIDDEN;
    if (!m_bEnabled) return STATE_DISABLED;
    if (pressed) return STATE_PRESSED;
    if (m_bMouseOver) return STATE_MOUSEOVER;
    if (m_bHasFocus) return STATE_FOCUS;
    return STATE_NORMAL;
}

void CControl::OnFocusIn() {
    m_bHasFocus = true;
    ChangedLook();
}

void CControl::OnFocusOut() {
    m_bHasFocus = false;
    ChangedLook();
}

void CControl::OnMouseEnter() {
    m_bMouseOver = true;
    ChangedLook();
}

void CControl::OnMouseLeave() {
    m_bMouseOver = false;
    ChangedLook();
}

void CControl::SetEnabled(bool enabled) {
    m_bEnabled = enabled;
    Changed();
}

void CControl::SetVisible(bool visible) {
    m_bVisible = visible;
    Changed();
}

void CControl::SetPage(int page) {
    m_nPage = page;
    Changed();
}

void CControl::SetLocation(int x, int y) {
    m_x = x;
    m_y = y;
    UpdateRects();
    Changed();
}

void CControl::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    UpdateRects();
    Changed();
}

void CControl::UpdateRects() { m_rcBoundingBox = {m_x, m_y, m_x + m_width, m_y + m_height}; }

void CControl::SetTextColor(uint32_t color) {
    if (CElement* element = GetElement(0)) element->FontColor.States[STATE_NORMAL] = color;
    Changed();
}

CElement* CControl::GetElement(int index) {
    // The pointer leads into m_Elements and can become invalid when SetElement makes the vector
    // grow.
    return index >= 0 && size_t(index) < m_Elements.size() ? &m_Elements[size_t(index)] : nullptr;
}

void CControl::SetElement(int index, const CElement& element) {
    if (index < 0) return;
    // Skipped indices are filled with default elements: setting index 3 on an empty control also
    // creates 0 to 2.
    if (size_t(index) >= m_Elements.size()) m_Elements.resize(size_t(index) + 1);
    m_Elements[size_t(index)] = element;
    // Layout can depend on an element: the combo box takes its row height from the font of element
    // 2.
    UpdateRects();
    Changed();
}

void CControl::Refresh() {
    for (CElement& element : m_Elements) element.Refresh();
    Changed();
}

void CControl::Changed() {
    if (m_pDialog) m_pDialog->Changed();
}

void CControl::ChangedLook() {
    if (!m_pDialog) return;
    // A control that can name the area its look covers reports only that; otherwise the whole
    // dialog counts as changed.
    if (const std::optional<Rect> area = LookArea())
        m_pDialog->ChangedLook(*area);
    else
        m_pDialog->Changed();
}

// --- CStatic -----------------------------------------------------------------

void CStatic::SetText(std::wstring_view text) {
    m_strText = text;
    Changed();
}

void CStatic::Render(float elapsed) {
    CElement* element = GetElement(0);
    if (!element) return;
    // DrawState is not used, because a static text shows no press, pointer or focus.
    const int state = !m_bVisible ? STATE_HIDDEN : !m_bEnabled ? STATE_DISABLED : STATE_NORMAL;
    if (element->FontColor.Blend(state, elapsed, element->m_bInstantColor ? 0.0f : 0.7f)) m_pDialog->NoteBlending(*this);
    m_pDialog->DrawText(m_strText, *element, m_rcBoundingBox);
}

// --- CImageControl -------------------------------------------------------------

void BeginPanelDrag(const Message& message) {
    g_bPanelDrag = 1;
    // The start point is in the message's own coordinates, not the x and y that HandleMouse gets
    // beside it.
    g_nPanelDragX = message.x;
    g_nPanelDragY = message.y;
}

bool CImageControl::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    if (IsPress(message.type) && ContainsPoint(x, y)) {
        m_bPressed = 1;
        if (m_ID == PANEL_BACKGROUND_ID) BeginPanelDrag(message);
        return true;
    }
    // The release is taken even when the pointer has left the image, so that a drag of the panel
    // ends wherever the button comes up.
    if (message.type == MessageType::LeftButtonUp && m_bPressed) {
        m_bPressed = 0;
        if (m_ID == PANEL_BACKGROUND_ID) g_bPanelDrag = 0;
        return true;
    }
    return false;
}

bool CImageControl::IsDrawnOnPage(int page) const {
    // An image on PAGE_SHARED_STRIPS appears on the other pages but not on PAGE_DASHBOARD; one on
    // PAGE_ALL appears everywhere.
    return m_nPage == PAGE_ALL || m_nPage == page || (m_nPage == PAGE_SHARED_STRIPS && page != PAGE_DASHBOARD);
}

void CImageControl::Render(float elapsed) {
    CElement* element = GetElement(0);
    if (!element || !m_bVisible) return;
    element->TextureColor.Blend(STATE_NORMAL, elapsed, 0.0f);
    m_pDialog->DrawSprite(*element, m_rcBoundingBox);
}

// --- CGauge --------------------------------------------------------------------

void CGauge::Render(float) {
    // The gauge keeps no value of its own: the dialog supplies the reading by the control's id,
    // and the reading decides which figure is drawn.
    const GaugeReading reading = m_pDialog->ReadGauge(m_ID);
    switch (reading.figure) {
    case GaugeFigure::Needle: {
        const CElement* element = GetElement(0);
        if (!element) return;
        const NeedleShape shape{float(m_x), float(m_y), float(m_width), float(m_height),
                                m_fCenterX, m_fCenterY, m_fPivot, m_fScale};
        const Quad quad = NeedleQuad(shape, reading.turns, element->rcTexture);
        m_pDialog->DrawFan(0, {quad[0], quad[1], quad[2], quad[3]});
        break;
    }
    case GaugeFigure::Counter3:
    case GaugeFigure::Counter5:
        for (const Quad& quad : CounterQuads(reading.figure == GaugeFigure::Counter5, reading.count, reading.x, reading.y))
            m_pDialog->DrawFan(0, {quad[0], quad[1], quad[2], quad[3]});
        break;
    case GaugeFigure::None: break;
    }
}

bool CGauge::ShowsSame(const GaugeReading& drawn, const GaugeReading& now) const {
    // Only two needles are compared with a tolerance; other figures must be equal. The first
    // reading should stay the one on screen: if it were moved on at each skipped step, a slowly
    // turning needle would never be redrawn.
    if (drawn.figure != now.figure || now.figure != GaugeFigure::Needle) return drawn == now;
    const float length = float(m_height) * m_fScale;
    // The distance from the pivot to the farther end of the needle, as that end travels furthest.
    const float reach = std::max(length * m_fPivot, length * (1 - m_fPivot));
    float turned = std::fabs(now.turns - drawn.turns);
    turned = std::fabs(turned - std::round(turned));  // a whole turn shows the same needle
    // The arc travelled by that end, against a quarter of a pixel. With a reach of 50, a turn of
    // 0.0005 moves it about 0.16 and shows the same; 0.001 moves it about 0.31 and does not.
    return 2.0f * 3.14159265f * turned * reach < 0.25f;
}

Rect CGauge::PictureBounds(const GaugeReading& reading) const {
    std::vector<Quad> quads;
    if (reading.figure == GaugeFigure::Needle) {
        const NeedleShape shape{float(m_x), float(m_y), float(m_width), float(m_height),
                                m_fCenterX, m_fCenterY, m_fPivot, m_fScale};
        // Only the corner positions matter here, so the texture rectangle is left empty.
        quads.push_back(NeedleQuad(shape, reading.turns, {}));
    } else if (reading.figure != GaugeFigure::None) {
        quads = CounterQuads(reading.figure == GaugeFigure::Counter5, reading.count, reading.x, reading.y);
    }
    // Without a figure there is nothing to bound; the starting values below would otherwise be
    // turned into integers they do not fit.
    if (quads.empty()) return {};
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const Quad& quad : quads)
        for (const platform::DrawVertex& v : quad) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
    // Rounds outwards and adds a pixel on each side: 10.3 to 20.2 becomes 9 to 22.
    return {int(std::floor(left)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1, int(std::ceil(bottom)) + 1};
}

// --- CTwoStateButton -------------------------------------------------------------

void CTwoStateButton::SetText(std::wstring_view text) {
    // Keeps at most 259 characters; the rest is dropped.
    m_strText = text.substr(0, 259);
    Changed();
}

void CTwoStateButton::UpdateRects() {
    CControl::UpdateRects();
    m_rcButton = m_rcBoundingBox;
    if (m_bSquareBox) m_rcButton.right = m_rcButton.left + m_rcButton.Height();
    m_rcText = m_rcBoundingBox;
    // The text starts a quarter of the button's width after it: a square box 20 high puts the text
    // 25 from the left.
    m_rcText.left += int(1.25f * float(m_rcButton.Width()));
}

bool CTwoStateButton::ContainsPoint(int x, int y) const {
    // A square box can be wider than the control itself: at 10 wide and 20 high it reaches 10 past
    // the right edge, so both rectangles are tested.
    return m_rcBoundingBox.Contains(x, y) || m_rcButton.Contains(x, y);
}

bool CTwoStateButton::HandleMouse(const Message& message, int x, int y) {
    if (!m_bEnabled || !m_bVisible) return false;
    if (IsPress(message.type) && ContainsPoint(x, y)) {
        m_bPressed = 1;
        m_pDialog->RequestFocus(this);
        if (m_ID == PANEL_BACKGROUND_ID) BeginPanelDrag(message);
        ChangedLook();
        return true;
    }
    if (message.type == MessageType::LeftButtonUp && m_bPressed) {
        m_bPressed = 0;
        if (m_ID == PANEL_BACKGROUND_ID) g_bPanelDrag = 0;
        ChangedLook();
        // The button acts on release, and only if the pointer is still on it, so dragging away
        // cancels the press.
        if (ContainsPoint(x, y)) {
            // With m_bLatch at 1 a click can only check the button, and clicking a checked one
            // sends no event. With other values each click toggles it.
            if (m_bLatch != 1)
                SetChecked(!m_bChecked, true);
            else if (!m_bChecked)
                SetChecked(true, true);
        }
        return true;
    }
    return false;
}

void CTwoStateButton::OnHotkey() { SetChecked(!m_bChecked, true); }

// The event goes out on each call, even if the value stays the same, and after m_bChecked is set,
// so a handler reads the new value.
void CTwoStateButton::SetChecked(bool checked, bool fromInput) {
    m_bChecked = checked;
    ChangedLook();
    m_pDialog->SendEvent(EVENT_BUTTON_CHECKED, fromInput, this);
}

void CTwoStateButton::Render(float elapsed) {
    CElement* unchecked = GetElement(0);
    CElement* lit = GetElement(1);
    if (!unchecked || !lit) return;
    int state = DrawState(m_bPressed);
    // An unlatched button shows neither the press nor the pointer over it.
    if (!m_bLatch && (state == STATE_PRESSED || state == STATE_MOUSEOVER)) state = STATE_NORMAL;
    const float rate = state == STATE_PRESSED || unchecked->m_bInstantColor ? 0.0f : 0.88f;
    bool blending = unchecked->FontColor.Blend(state, elapsed, rate);
    // The unchecked colours are blended even while the button is checked and they are not drawn,
    // so they are up to date when it is unchecked again.
    blending |= unchecked->TextureColor.Blend(state, elapsed, rate);
    if (!m_bChecked) {
        m_pDialog->DrawSprite(*unchecked, m_rcButton);
        // An unchecked button hides its lit picture, except under the pointer or a press, where
        // the lit picture serves as the highlight.
        if (state != STATE_MOUSEOVER && state != STATE_PRESSED) state = STATE_HIDDEN;
    }
    blending |= lit->TextureColor.Blend(state, elapsed, rate);
    // Drawn last, so that the lit picture lies over the unchecked one while both show.
    m_pDialog->DrawSprite(*lit, m_rcButton);
    if (blending) m_pDialog->NoteBlending(*this);
}

}  // namespace widgets
