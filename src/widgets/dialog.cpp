/*
 * Owns a panel's controls, routes window messages to them and records their picture into a draw
 * list. MsgProc turns window pixels into dialog pixels and picks the receiver: the pressed control
 * first, then the focused one, then the one under the pointer. Record notes what it drew (change
 * count, context, gauge readings, tooltip, caret phase), and ChangedAreas compares the present
 * state with those notes to tell which rectangles need drawing again. Default elements must be set
 * before a control is added, because AddControl hands them over at that moment. The Draw methods
 * do nothing outside Record, which alone sets the draw list.
 */
#include "widgets/dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/font.h"
#include "widgets/gauge_figures.h"
#include "widgets/skin.h"
#include "widgets/text_layout.h"
#include "widgets/widget_resources.h"

namespace widgets {
namespace {

using platform::Message;
using platform::MessageType;
using platform::Result;

// CaptureLost is left out because MsgProc deals with it before asking this.
bool IsMouseMessage(MessageType type) {
    switch (type) {
    case MessageType::LeftButtonDown: case MessageType::LeftButtonUp: case MessageType::LeftButtonDoubleClick:
    case MessageType::RightButtonDown: case MessageType::RightButtonUp: case MessageType::RightButtonDoubleClick:
    case MessageType::MiddleButtonDown: case MessageType::MiddleButtonUp:
    case MessageType::MiddleButtonDoubleClick: case MessageType::MouseMove: case MessageType::MouseWheel:
        return true;
    default:
        return false;
    }
}

// A double click counts as a press too, so it also takes the capture, dismisses the tooltip and
// can clear the focus.
bool IsPress(MessageType type) {
    return type == MessageType::LeftButtonDown || type == MessageType::LeftButtonDoubleClick;
}

// The cast is unchecked: the caller must already have matched the control's type number. A null
// pointer passes through as null.
template <class T>
T* As(CControl* control) {
    return static_cast<T*>(control);
}

constexpr uint32_t TOOLTIP_BACK_COLOR = 0xFFFFF8DC, TOOLTIP_BORDER_COLOR = 0xFF2A3A3A,
                   TOOLTIP_TEXT_COLOR = 0xFF101818;

}  // namespace

CDialog::CDialog() = default;

CDialog::~CDialog() {
    if (m_pResources) m_pResources->UnregisterDialog(this);
}

void CDialog::Init(CWidgetResources* resources, bool registerDialog) {
    // A dialog moved to other resources leaves the old ones first, so that they do not keep a
    // pointer to it.
    if (m_pResources && m_pResources != resources) m_pResources->UnregisterDialog(this);
    m_pResources = resources;
    if (resources && registerDialog) resources->RegisterDialog(this);
    ApplySkin(*this);
    Changed();
}

void CDialog::SetCallback(DialogEventCallback callback, void* userContext) {
    m_pCallback = callback;
    m_pCallbackContext = userContext;
}

void CDialog::SetGaugeCallback(GaugeValueCallback callback, void* userContext) {
    m_pGaugeCallback = callback;
    m_pGaugeContext = userContext;
    Changed();
}

void CDialog::SetMilesReadout(bool shown) {
    m_bMilesReadout = shown;
    Changed();
}

void CDialog::SetLocation(int x, int y) {
    m_x = x;
    m_y = y;
    Changed();
}

void CDialog::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    Changed();
}

// Replaces the entry for the same control type and index, or appends a new one. Only the table
// changes: controls already added keep their elements, since AddControl is what reads it. Indexes
// outside 0 to 63 are refused.
Result CDialog::SetDefaultElement(int controlType, int elementIndex, const CElement& element) {
    if (elementIndex < 0 || elementIndex > 63) return Result::InvalidCall;
    for (DefaultElement& entry : m_DefaultElements)
        if (entry.controlType == controlType && entry.index == elementIndex) {
            entry.element = element;
            return Result::Ok;
        }
    m_DefaultElements.push_back({controlType, elementIndex, element});
    return Result::Ok;
}

// The pointer leads into the table itself, not to a copy; null means that no default was set for
// the pair.
const CElement* CDialog::GetDefaultElement(int controlType, int elementIndex) const {
    for (const DefaultElement& entry : m_DefaultElements)
        if (entry.controlType == controlType && entry.index == elementIndex) return &entry.element;
    return nullptr;
}

// Takes ownership and gives the control the defaults of its type. A null control is reported as
// OutOfMemory. Controls stay in the order they were added, which decides drawing order, which one
// is hit first and which of two equal ids is found.
Result CDialog::AddControl(std::unique_ptr<CControl> control) {
    if (!control) return Result::OutOfMemory;
    control->m_pDialog = this;
    // A combo box's scroll bar is a member of the box and not an entry in m_Controls, so its
    // defaults have to be passed on here.
    auto* combo = dynamic_cast<CComboBox*>(control.get());
    for (const DefaultElement& entry : m_DefaultElements) {
        if (entry.controlType == control->GetType()) control->SetElement(entry.index, entry.element);
        if (combo && entry.controlType == CONTROL_SCROLLBAR) combo->ScrollBar().SetElement(entry.index, entry.element);
    }
    // The location and size must be set by now, as AddNew does, or the inner rectangles would be
    // computed from zeros.
    control->UpdateRects();
    m_Controls.push_back(std::move(control));
    Changed();
    return Result::Ok;
}

namespace {

template <class T>
Result AddNew(CDialog& dialog, std::unique_ptr<T> control, int id, int x, int y, int width, int height, bool isDefault,
              T** created) {
    // The raw pointer is taken before the move empties the unique_ptr; it stays valid afterwards
    // because the dialog then owns the same object.
    T* pointer = control.get();
    pointer->SetID(id);
    pointer->m_x = x;
    pointer->m_y = y;
    pointer->m_width = width;
    pointer->m_height = height;
    pointer->m_bIsDefault = isDefault;
    const Result result = dialog.AddControl(std::move(control));
    // The caller may pass null when it has no use for the control. After a failure the control is
    // already destroyed, so null is handed back instead of the stale pointer.
    if (created) *created = Succeeded(result) ? pointer : nullptr;
    return result;
}

}  // namespace

Result CDialog::AddStatic(int id, std::wstring_view text, int x, int y, int width, int height, bool isDefault,
                          CStatic** created) {
    auto control = std::make_unique<CStatic>(this);
    control->SetText(text);
    return AddNew(*this, std::move(control), id, x, y, width, height, isDefault, created);
}

Result CDialog::AddImage(int id, int x, int y, int width, int height, CImageControl** created) {
    return AddNew(*this, std::make_unique<CImageControl>(this), id, x, y, width, height, false, created);
}

Result CDialog::AddGauge(int id, int x, int y, int width, int height, float centerX, float centerY, float pivot,
                         float scale, CGauge** created) {
    return AddNew(*this, std::make_unique<CGauge>(this, centerX, centerY, pivot, scale), id, x, y, width, height,
                  false, created);
}

Result CDialog::AddTwoStateButton(int id, std::wstring_view text, int x, int y, int width, int height,
                                  bool squareBox, bool checked, unsigned hotkey, bool isDefault,
                                  CTwoStateButton** created) {
    auto control = std::make_unique<CTwoStateButton>(this, squareBox);
    control->SetText(text);
    // Set directly and not through SetChecked: this is the starting state, and the control is not
    // in the dialog yet.
    control->m_bChecked = checked;
    control->m_nHotkey = hotkey;
    return AddNew(*this, std::move(control), id, x, y, width, height, isDefault, created);
}

Result CDialog::AddSlider(int id, int x, int y, int width, int height, int min, int max, int value, bool isDefault,
                          CSlider** created) {
    auto control = std::make_unique<CSlider>(this);
    // The range comes before the value because SetValue clamps to the current range. With a range
    // of 0 to 200 and a value of 150, the other order would clamp to the default maximum and leave
    // 100.
    control->SetRange(min, max);
    control->SetValue(value);
    return AddNew(*this, std::move(control), id, x, y, width, height, isDefault, created);
}

Result CDialog::AddEditBox(int id, std::wstring_view text, int x, int y, int width, int height, bool isDefault,
                           CEditBox** created) {
    auto control = std::make_unique<CEditBox>(this);
    CEditBox* pointer = control.get();
    const Result result = AddNew(*this, std::move(control), id, x, y, width, height, isDefault, created);
    // The text is set only after the box has its elements and rectangles, since placing the caret
    // scrolls the text to fit them. The local pointer is used because the caller may have passed
    // null for created.
    if (Succeeded(result)) pointer->SetText(text);
    return result;
}

Result CDialog::AddComboBox(int id, int x, int y, int width, int height, unsigned hotkey, bool isDefault,
                            CComboBox** created) {
    auto control = std::make_unique<CComboBox>(this);
    control->m_nHotkey = hotkey;
    return AddNew(*this, std::move(control), id, x, y, width, height, isDefault, created);
}

// With equal ids the control added first is found. The overload with a type lets controls of
// different kinds share an id.
CControl* CDialog::GetControl(int id) const {
    for (const auto& control : m_Controls)
        if (control->GetID() == id) return control.get();
    return nullptr;
}

CControl* CDialog::GetControl(int id, int controlType) const {
    for (const auto& control : m_Controls)
        if (control->GetID() == id && control->GetType() == controlType) return control.get();
    return nullptr;
}

// In each of these getters the type number given to GetControl must belong to the class named in
// the cast, for As does not check it. An id of another kind gives null.
CStatic* CDialog::GetStatic(int id) const { return As<CStatic>(GetControl(id, CONTROL_STATIC)); }
CImageControl* CDialog::GetImage(int id) const { return As<CImageControl>(GetControl(id, CONTROL_IMAGE)); }
CGauge* CDialog::GetGauge(int id) const { return As<CGauge>(GetControl(id, CONTROL_GAUGE)); }
CTwoStateButton* CDialog::GetButton(int id) const { return As<CTwoStateButton>(GetControl(id, CONTROL_BUTTON)); }
CSlider* CDialog::GetSlider(int id) const { return As<CSlider>(GetControl(id, CONTROL_SLIDER)); }
CEditBox* CDialog::GetEditBox(int id) const { return As<CEditBox>(GetControl(id, CONTROL_EDITBOX)); }
CComboBox* CDialog::GetComboBox(int id) const { return As<CComboBox>(GetControl(id, CONTROL_COMBOBOX)); }

void CDialog::SetControlEnabled(int id, bool enabled) {
    if (CControl* control = GetControl(id)) control->SetEnabled(enabled);
}

// An id with no control reads as disabled.
bool CDialog::GetControlEnabled(int id) const {
    const CControl* control = GetControl(id);
    return control && control->GetEnabled();
}

void CDialog::SetPage(int page) {
    // Overwrites the page of every control present, PAGE_ALL included; controls added later keep
    // their own. The field is written directly so that the change is reported once for all of
    // them.
    for (auto& control : m_Controls) control->m_nPage = page;
    Changed();
}

// The first control in adding order that contains the point, is enabled and visible, and belongs
// to the page wins. Images are not tested by position: the first enabled one is remembered and
// returned only when the whole list gives no other hit, so an image added early cannot hide the
// controls on top of it.
CControl* CDialog::GetControlAtPoint(int x, int y, int page) const {
    CControl* fallback = nullptr;
    for (const auto& control : m_Controls) {
        if (control->GetType() == CONTROL_IMAGE) {
            if (!fallback && control->GetEnabled()) fallback = control.get();
            continue;
        }
        if (control->ContainsPoint(x, y) && control->GetEnabled() && control->GetVisible() &&
            (control->m_nPage == PAGE_ALL || control->m_nPage == page))
            return control.get();
    }
    return fallback;
}

// Does nothing for null, for the control that already has the focus, or for one that cannot take
// it; in those cases the old focus stays.
void CDialog::RequestFocus(CControl* control) {
    if (!control || control == m_pControlFocus || !control->CanHaveFocus()) return;
    // The old control is told before the new one, and m_pControlFocus changes last, so during both
    // calls it still names the old control.
    if (m_pControlFocus) m_pControlFocus->OnFocusOut();
    control->OnFocusIn();
    m_pControlFocus = control;
    Changed();
}

void CDialog::ClearFocus() {
    if (!m_pControlFocus) return;
    m_pControlFocus->OnFocusOut();
    m_pControlFocus = nullptr;
    Changed();
}

// Acts only when the control under the pointer changes, so moving about within one control does
// not restart its tooltip delay. A null control is a valid result and ends the hover.
void CDialog::OnMouseMove(int x, int y, int page) {
    CControl* control = GetControlAtPoint(x, y, page);
    if (control == m_pControlMouseOver) return;
    if (m_pControlMouseOver) m_pControlMouseOver->OnMouseLeave();
    m_pControlMouseOver = control;
    // Uses the time MsgProc stored with the current message; TooltipControl measures the delay
    // from here. Entering another control also lifts a dismissal made by a press.
    m_fHoverStart = m_Context.fTime;
    m_bTooltipDismissed = false;
    // The place where the pointer entered, not where it is now, so the label does not follow later
    // moves within the control.
    m_nPointerX = x;
    m_nPointerY = y;
    // The controls tell of their own looks; a tooltip that comes or goes changes the
    // tooltip the picture was recorded with.
    if (control) control->OnMouseEnter();
}

// The control whose tooltip should show at the given time, or null. Record and ChangedAreas both
// ask this, so a label that is due to appear or vanish shows up as a difference from
// m_pRecordedTooltip.
const CControl* CDialog::TooltipControl(double time) const {
    const CControl* control = m_pControlMouseOver;
    if (!control || m_bTooltipDismissed || m_pControlPressed || control->GetTooltip().empty()) return nullptr;
    if (!control->GetVisible() || !control->IsDrawnOnPage(m_Context.nPanelPage)) return nullptr;
    return time - m_fHoverStart >= TOOLTIP_DELAY ? control : nullptr;
}

// Waiting for the delay to pass, so the picture changes with the time alone.
bool CDialog::TooltipPending() const {
    const CControl* control = m_pControlMouseOver;
    // The last test ends the wait: once Record has drawn the label, m_pRecordedTooltip equals the
    // control and no more frames are needed for it.
    return control && !m_bTooltipDismissed && !m_pControlPressed && !control->GetTooltip().empty() &&
           m_pRecordedTooltip != control;
}

void CDialog::RecordTooltip(const CControl& control) {
    platform::Font* font = GetFont(SKIN_SMALL_FONT);
    if (!font) return;
    constexpr int PADDING = 3;
    const std::wstring& text = control.GetTooltip();
    // The width is rounded up so that the last glyph is not cut, with padding on both sides. The
    // label is centred on the pointer and then clamped: in a dialog 300 wide, a label 80 wide with
    // the pointer at 290 would start at 250 and is moved to 220.
    const int width = int(std::ceil(TextWidth(*font, text))) + 2 * PADDING;
    const int height = font->LineHeight() + 2;
    // Below the control, else above it; inside the dialog's width.
    int left = std::clamp(m_nPointerX - width / 2, 0, std::max(0, m_width - width));
    int top = control.m_rcBoundingBox.bottom + 2;
    // For example, with a dialog 200 high and a label 16 high, a control from 170 to 190 gives a
    // top of 192. As 208 passes the lower edge, the label goes to 170 - 16 - 2 = 152.
    if (top + height > m_height) top = std::max(0, control.m_rcBoundingBox.top - height - 2);
    const Rect box{left, top, left + width, top + height};
    // The border is a filled rectangle one pixel larger on each side; the background drawn next
    // covers all but its rim, so the order matters.
    DrawRect({box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, TOOLTIP_BORDER_COLOR);
    DrawRect(box, TOOLTIP_BACK_COLOR);
    CElement label;
    label.iFont = SKIN_SMALL_FONT;
    label.dwTextFormat = TEXT_LEFT | TEXT_VCENTER;
    label.FontColor.Current = ToFloatColor(TOOLTIP_TEXT_COLOR);
    DrawText(text, label, {box.left + PADDING, box.top, box.right, box.bottom});
}

bool CDialog::HandleHotkey(unsigned key) {
    // Key 0 is refused because it would match every control without a hotkey. With the focus in an
    // edit box hotkeys are off, since the keys are being typed as text.
    if (key == 0 || (m_pControlFocus && m_pControlFocus->GetType() == CONTROL_EDITBOX)) return false;
    for (auto& control : m_Controls)
        if (control->m_nHotkey == key && control->GetEnabled() && control->GetVisible() &&
            (control->m_nPage == PAGE_ALL || control->m_nPage == m_Context.nPanelPage)) {
            control->OnHotkey();
            return true;
        }
    return false;
}

// Returns true when a control took the message. The context is stored first because hover times,
// tooltips and hotkeys read it from m_Context.
bool CDialog::MsgProc(const Message& message, const DialogContext& context) {
    m_Context = context;
    const int page = context.nPanelPage;
    switch (message.type) {
    case MessageType::KeyDown:
    case MessageType::KeyUp:
    case MessageType::TextInput:
        // The focused control has the first say on keys. Hotkeys fire on the release of a key, and
        // only if that control did not take the release itself.
        if (m_pControlFocus && m_pControlFocus->GetEnabled() && m_pControlFocus->GetVisible() &&
            m_pControlFocus->HandleKeyboard(message))
            return true;
        return message.type == MessageType::KeyUp && HandleHotkey(message.key);
    case MessageType::CaptureLost:
        // The grab ended without a release: the press ends as a release outside everything.
        if (!m_pControlPressed) return false;
        {
            // The pressed control sees an ordinary release and ends its drag or press by its usual
            // path. INT_MIN / 2 lies outside any real rectangle, yet leaves room for a control to
            // subtract an offset without overflow.
            platform::Message release = message;
            release.type = MessageType::LeftButtonUp;
            m_pControlPressed->HandleMouse(release, INT_MIN / 2, INT_MIN / 2);
            m_pControlPressed = nullptr;
        }
        return true;
    default: break;
    }
    // Whatever is neither keyboard nor mouse input is left to the caller.
    if (!IsMouseMessage(message.type)) return false;

    const int x = message.x - m_x, y = message.y - m_y;
    // The control that took a press gets everything until the release, wherever it happens.
    if (m_pControlPressed) {
        CControl* pressed = m_pControlPressed;
        // Sent even when the pointer is outside the control, which is how a slider drag goes on
        // past the end of its track. Only a left release ends this state; other buttons just pass
        // through.
        pressed->HandleMouse(message, x, y);
        if (message.type == MessageType::LeftButtonUp) {
            m_pControlPressed = nullptr;
            if (message.window) platform::ReleaseMouse(*message.window);
        }
        // The hover follows the pointer during a drag as well, so it is already right when the
        // button comes up.
        if (message.type == MessageType::MouseMove) OnMouseMove(x, y, page);
        return true;
    }

    CControl* handler = nullptr;
    // The focused control is asked first, even if the point is outside its box, because an open
    // combo list reaches beyond the closed box and may cover other controls. If it declines, the
    // control under the pointer gets its turn.
    if (m_pControlFocus && m_pControlFocus->GetEnabled() && m_pControlFocus->HandleMouse(message, x, y))
        handler = m_pControlFocus;
    if (!handler) {
        CControl* control = GetControlAtPoint(x, y, page);
        if (control && control->GetEnabled() && control->HandleMouse(message, x, y)) handler = control;
    }
    // A press hides the tooltip until the pointer enters another control. The flag is tested first
    // so that further presses do not each force a full redraw.
    if (IsPress(message.type) && !m_bTooltipDismissed) {
        m_bTooltipDismissed = true;
        Changed();
    }
    if (handler && IsPress(message.type)) {
        // Remembered so that later mouse messages go straight to this control. The mouse is
        // captured so that the release arrives even if it happens outside the window.
        m_pControlPressed = handler;
        if (message.window) platform::CaptureMouse(*message.window);
    }
    // A press that no control handled takes the focus away from the current one.
    if (!handler && IsPress(message.type)) ClearFocus();
    if (message.type == MessageType::MouseMove) OnMouseMove(x, y, page);
    return handler != nullptr;
}

void CDialog::SendEvent(unsigned event, bool fromInput, CControl* control) {
    // Changes made by the program raise no event, so a callback can set control values without
    // calling itself again.
    if (!fromInput || !m_pCallback || !control) return;
    m_pCallback(event, control->GetID(), control, m_pCallbackContext);
}

namespace {

// Drops only exact duplicates; overlapping areas stay separate entries.
void AddArea(std::vector<Rect>& areas, const Rect& area) {
    if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
}

bool OverlapsAny(std::span<const Rect> areas, const Rect& rect) {
    return std::any_of(areas.begin(), areas.end(), [&](const Rect& area) { return Overlap(area, rect); });
}

}  // namespace

// The area is in dialog pixels; ChangedAreas adds the dialog's position. It is kept until the next
// Record.
void CDialog::ChangedLook(const Rect& area) { AddArea(m_LooksChanged, area); }

// Records the whole picture whatever the areas are. The areas, in the same pixels as the draw
// list, say which parts will reach the screen, and matter here only for the gauge notes. An empty
// span means everything.
void CDialog::Record(platform::DrawList& list, float elapsed, const DialogContext& context,
                     std::span<const Rect> areas) {
    m_pDrawList = &list;
    m_Context = context;
    // Cleared before the controls render, so that the blending notes describe this picture alone.
    m_bBlending = m_bBlendingAnywhere = false;
    m_BlendingAreas.clear();
    const int page = context.nPanelPage;
    for (auto& control : m_Controls)
        if (control.get() != m_pControlFocus && control->IsDrawnOnPage(page)) control->Render(elapsed);
    // The focused control is drawn last so that an open drop-down list lies over its neighbours.
    if (m_pControlFocus && m_pControlFocus->IsDrawnOnPage(page)) m_pControlFocus->Render(elapsed);
    // A clip left by the last control would otherwise cut the read-out and the tooltip.
    list.ResetClip();
    if (m_bMilesReadout) RecordMilesReadout();
    m_pRecordedTooltip = TooltipControl(context.fTime);
    if (m_pRecordedTooltip) RecordTooltip(*m_pRecordedTooltip);
    // From here on the Draw and clip methods do nothing again, so the list is not touched after
    // the caller has it back.
    m_pDrawList = nullptr;

    // Taken after rendering, so that the notes match the picture just recorded.
    m_nRecordedChangeCount = m_nChangeCount;
    m_LooksChanged.clear();
    m_RecordedContext = context;
    std::vector<GaugeReading> drawn;
    if (page == PAGE_DASHBOARD) {
        size_t gauge = 0;
        for (auto& control : m_Controls) {
            if (control->GetType() != CONTROL_GAUGE) continue;
            const auto& shown = static_cast<const CGauge&>(*control);
            const GaugeReading now = ReadGauge(control->GetID());
            // A gauge untouched by the redrawn areas, at both its old and its new figure, still
            // shows the old reading on screen. Keeping that reading lets small movements add up:
            // if the new one were noted each time, a needle creeping by less than a quarter of a
            // pixel per frame would never count as moved.
            const bool kept = !areas.empty() && gauge < m_RecordedGauges.size() &&
                              !OverlapsAny(areas, Offset(shown.PictureBounds(now), m_x, m_y)) &&
                              !OverlapsAny(areas, Offset(shown.PictureBounds(m_RecordedGauges[gauge]), m_x, m_y));
            drawn.push_back(kept ? m_RecordedGauges[gauge] : now);
            ++gauge;
        }
    }
    m_RecordedGauges = std::move(drawn);
    const auto* edit = m_pControlFocus && m_pControlFocus->GetType() == CONTROL_EDITBOX
                           ? static_cast<const CEditBox*>(m_pControlFocus)
                           : nullptr;
    // Three states: -1 for no focused edit box, 0 for a hidden caret, 1 for a shown one. Gaining
    // or losing the edit focus thus differs from a blink.
    m_nRecordedCaretPhase = edit ? int(edit->CaretShownAt(context.fTime)) : -1;
}

int CDialog::OnRender(float elapsed, const DialogContext& context, std::span<const Rect> areas) {
    if (!m_pResources) return 0;
    Record(m_pResources->DrawList(), elapsed, context, areas);
    return m_pResources->RenderDrawList(areas);
}

// Joins all changed areas into one rectangle: no value when nothing changed, the whole plane when
// the change cannot be confined. The limits are halved so that the width still fits an int:
// 1073741823 + 1073741824 = INT_MAX.
std::optional<Rect> CDialog::ChangedArea(const DialogContext& context, Gauges gauges) const {
    // Controls may draw beyond the dialog's own rectangle: any other change may touch
    // every pixel.
    constexpr Rect whole{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    // Kept between calls to reuse its storage, and shared by all dialogs; ChangedAreas empties it
    // first.
    static std::vector<Rect> areas;
    if (!ChangedAreas(context, gauges, areas)) return whole;
    if (areas.empty()) return std::nullopt;
    Rect all = areas.front();
    for (const Rect& area : areas) all = Union(all, area);
    return all;
}

// Returns false when everything must be drawn again, and areas is then not to be used, as it may
// be partly filled. True with an empty list means that the recorded picture still holds.
bool CDialog::ChangedAreas(const DialogContext& context, Gauges gauges, std::vector<Rect>& areas) const {
    areas.clear();
    if (m_nChangeCount != m_nRecordedChangeCount || m_bBlendingAnywhere) return false;
    const DialogContext& last = m_RecordedContext;
    if (context.nPanelPage != last.nPanelPage) return false;
    // The read-out shows tenths, so only a new tenth counts: 12.32 and 12.38 both give 123 and
    // need no redraw, while 12.41 gives 124.
    if (m_bMilesReadout &&
        (context.nIntroAlpha != last.nIntroAlpha ||
         std::floor(context.fMilesTraveled * 10.0f) != std::floor(last.fMilesTraveled * 10.0f)))
        return false;
    const auto* edit = m_pControlFocus && m_pControlFocus->GetType() == CONTROL_EDITBOX
                           ? static_cast<const CEditBox*>(m_pControlFocus)
                           : nullptr;
    if ((edit ? int(edit->CaretShownAt(context.fTime)) : -1) != m_nRecordedCaretPhase) return false;
    if (TooltipControl(context.fTime) != m_pRecordedTooltip) return false;
    // Looks reported since the last Record, and those still blending in it, are both in dialog
    // pixels and are moved to the dialog's position here.
    for (const std::vector<Rect>* looks : {&m_LooksChanged, &m_BlendingAreas})
        for (const Rect& look : *looks) AddArea(areas, Offset(look, m_x, m_y));
    if (context.nPanelPage != PAGE_DASHBOARD || gauges == Gauges::LeftOut) return true;
    size_t gauge = 0;
    for (const auto& control : m_Controls) {
        if (control->GetType() != CONTROL_GAUGE) continue;
        // Recorded readings are matched to gauges by order alone, so this loop must visit them
        // just as Record does. A gauge without a recorded reading forces a full redraw.
        if (gauge >= m_RecordedGauges.size()) return false;
        const auto& shown = static_cast<const CGauge&>(*control);
        const GaugeReading& drawn = m_RecordedGauges[gauge++];
        const GaugeReading now = ReadGauge(control->GetID());
        if (shown.ShowsSame(drawn, now)) continue;
        // Both figures are included: the old one has to be erased and the new one drawn.
        AddArea(areas, Offset(Union(shown.PictureBounds(drawn), shown.PictureBounds(now)), m_x, m_y));
    }
    return true;
}

// A control with a look area confines its redraw to that area; one without makes ChangedAreas ask
// for a full redraw until a Record in which it no longer blends.
void CDialog::NoteBlending(const CControl& control) {
    m_bBlending = true;
    if (const std::optional<Rect> look = control.LookArea())
        AddArea(m_BlendingAreas, *look);
    else
        m_bBlendingAnywhere = true;
}

// True when the picture may change with no new message: colours blending, a blinking caret, or a
// tooltip about to appear. Gauge readings are not considered.
bool CDialog::ChangesWithTime() const {
    return m_bBlending || (m_pControlFocus && m_pControlFocus->GetType() == CONTROL_EDITBOX) || TooltipPending();
}

GaugeReading CDialog::ReadGauge(int id) const {
    // Without a callback every gauge gets a default reading.
    return m_pGaugeCallback ? m_pGaugeCallback(id, m_pGaugeContext) : GaugeReading{};
}

platform::Font* CDialog::GetFont(int slot) const { return m_pResources ? m_pResources->GetFont(slot) : nullptr; }

void CDialog::DrawSprite(const CElement& element, const Rect& destination) {
    DrawSprite(element, platform::DrawRect{float(destination.left), float(destination.top), float(destination.right),
                                           float(destination.bottom)});
}

void CDialog::DrawSprite(const CElement& element, const platform::DrawRect& destination) {
    const uint32_t color = element.TextureColor.Shown();
    // A fully transparent colour would add nothing, so no quad is recorded for it.
    if (!m_pDrawList || !m_pResources || (color >> 24) == 0) return;
    const platform::GpuTexture* texture = m_pResources->GetTexture(element.iTexture);
    if (!texture) return;
    const float width = float(m_pResources->TextureWidth(element.iTexture));
    const float height = float(m_pResources->TextureHeight(element.iTexture));
    // A rectangle one texel wide or high is a plain colour: sample its centre, so that
    // stretching it never filters in its neighbours.
    const Rect& t = element.rcTexture;
    platform::DrawRect uv{t.left / width, t.top / height, t.right / width, t.bottom / height};
    // A texture rectangle from 10 to 11 gives 10.5 / width on both sides. The absolute width and
    // the minimum make a mirrored rectangle, 11 to 10, sample the same texel.
    if (std::abs(t.Width()) == 1) uv.left = uv.right = (float(std::min(t.left, t.right)) + 0.5f) / width;
    if (std::abs(t.Height()) == 1) uv.top = uv.bottom = (float(std::min(t.top, t.bottom)) + 0.5f) / height;
    const platform::DrawRect position{destination.left + m_x, destination.top + m_y, destination.right + m_x,
                                      destination.bottom + m_y};
    m_pDrawList->AddQuad(texture, position, uv, color);
}

void CDialog::DrawText(std::wstring_view text, const CElement& element, const Rect& destination) {
    const uint32_t color = element.FontColor.Shown();
    if (!m_pDrawList || text.empty() || (color >> 24) == 0) return;
    platform::Font* font = GetFont(element.iFont);
    if (!font) return;
    const Rect rect{destination.left + m_x, destination.top + m_y, destination.right + m_x, destination.bottom + m_y};
    // Laid out in dialog pixels, drawn from the face rasterised at the pixel scale, each
    // glyph on a whole device pixel.
    const std::vector<PlacedGlyph> glyphs = LayoutText(*font, text, rect, element.dwTextFormat);
    platform::Font* drawn = m_pResources->GetDrawnFont(element.iFont);
    const float scale = m_pResources->PixelScale();
    // All glyphs are requested before the texture is fetched, because a glyph first met in the
    // drawing loop would be missing from it. When both fonts are the same, the layout has already
    // done this.
    if (drawn != font)
        for (const PlacedGlyph& placed : glyphs) drawn->Glyph(placed.character);
    // Every glyph is in the atlas now, so its texture can be brought up to date.
    const platform::GpuTexture* texture = m_pResources->HasDevice() ? drawn->Texture() : nullptr;
    if (!texture) return;
    for (const PlacedGlyph& placed : glyphs) {
        const platform::GlyphInfo& glyph = drawn->Glyph(placed.character);
        if (glyph.width == 0) continue;
        // Rounds the pen position to a device pixel, adds the glyph's offset and converts back.
        // With scale 1.5, x 10.3 becomes 15.45 and rounds to 15; an offset of 1 gives 16, stored
        // as 16 / 1.5 = 10.67, which lands on device pixel 16.
        const float left = (std::floor(placed.x * scale + 0.5f) + float(glyph.left)) / scale;
        const float top = (std::floor(placed.baseline * scale + 0.5f) - float(glyph.top)) / scale;
        m_pDrawList->AddQuad(texture, {left, top, left + float(glyph.width) / scale, top + float(glyph.height) / scale},
                             {glyph.u0, glyph.v0, glyph.u1, glyph.v1}, color);
    }
}

void CDialog::DrawRect(const Rect& rect, uint32_t color) {
    if (!m_pDrawList || (color >> 24) == 0) return;
    // A null texture makes a quad of plain colour, so the texture coordinates are left empty.
    m_pDrawList->AddQuad(nullptr,
                         {float(rect.left + m_x), float(rect.top + m_y), float(rect.right + m_x),
                          float(rect.bottom + m_y)},
                         {}, color);
}

void CDialog::DrawFan(int textureSlot, const platform::DrawVertex (&corners)[4]) {
    if (!m_pDrawList || !m_pResources) return;
    const platform::GpuTexture* texture = m_pResources->GetTexture(textureSlot);
    if (!texture) return;
    // The corners are copied because the caller's array is const; only the positions move, while
    // texture coordinates and colours stay.
    platform::DrawVertex moved[4];
    for (int i = 0; i < 4; ++i) {
        moved[i] = corners[i];
        moved[i].x += float(m_x);
        moved[i].y += float(m_y);
    }
    m_pDrawList->AddFan(texture, moved);
}

void CDialog::SetClip(const Rect& rect) {
    if (m_pDrawList)
        m_pDrawList->SetClip({float(rect.left + m_x), float(rect.top + m_y), float(rect.right + m_x),
                              float(rect.bottom + m_y)});
}

void CDialog::ResetClip() {
    if (m_pDrawList) m_pDrawList->ResetClip();
}

void CDialog::RecordMilesReadout() {
    // The intro alpha goes into the top byte over a fixed near-white. The clamp keeps a value
    // outside 0 to 255 from wrapping into a wrong opacity.
    const uint32_t color = uint32_t(std::clamp(m_Context.nIntroAlpha, 0, 255)) << 24 | 0xFEFEFEu;
    // Negative miles become 0, since converting a negative float to unsigned is undefined.
    const float miles = std::max(0.0f, m_Context.fMilesTraveled);
    const unsigned whole = unsigned(miles);
    const unsigned tenths = unsigned((miles - float(whole)) * 10.0f);
    // For 1234.5 miles the digits are 0, 0, 1, 2, 3, 4 and the tenths digit is 5; leading zeros
    // are drawn, as on a mechanical counter.
    const unsigned digits[6] = {whole / 100000, whole / 10000 % 10, whole / 1000 % 10,
                                whole / 100 % 10, whole / 10 % 10, whole % 10};
    auto digit = [&](unsigned value, float x, float y, float height, float texelTop, float texelBottom) {
        const float u = float(MILES_DIGIT_LEFT + MILES_DIGIT_STEP * int(value));
        // Without resources DrawFan draws nothing, so the fallback size only avoids a null pointer
        // here.
        const float scale = 1.0f / float(m_pResources ? m_pResources->TextureWidth(0) : 512);
        const float vScale = 1.0f / float(m_pResources ? m_pResources->TextureHeight(0) : 512);
        const platform::DrawVertex corners[4] = {
            {x, y, u * scale, texelTop * vScale, color},
            {x + MILES_DIGIT_STEP, y, (u + MILES_DIGIT_STEP) * scale, texelTop * vScale, color},
            {x + MILES_DIGIT_STEP, y + height, (u + MILES_DIGIT_STEP) * scale, texelBottom * vScale,
             color},
            {x, y + height, u * scale, texelBottom * vScale, color}};
        DrawFan(0, corners);
    };
    // Pixel edges: the read-out's corners sit half a pixel before the pixel centres it names.
    for (int k = 0; k < 6; ++k)
        digit(digits[k], 21.0f + 15.0f * float(k), 9.0f, 27.0f, float(MILES_DIGITS.top), float(MILES_DIGITS.bottom));
    // The tenths digit has its own row of the texture and is drawn lower and shorter than the six
    // whole digits, whose left edges run from 21 to 96 in steps of 15.
    digit(tenths, 115.0f, 11.0f, 23.0f, float(MILES_TENTHS.top), float(MILES_TENTHS.bottom));
}

}  // namespace widgets
