// A dialog: controls in creation order (also drawing and hit-test order), default
// elements per kind, the message procedure and the recording of its picture.
//
//   widgets::CDialog dialog;
//   dialog.Init(&g_WidgetResources);                 // attaches it and gives it the skin
//   dialog.SetCallback(OnDialogEvent, nullptr);
//   dialog.AddTwoStateButton(771, L"", 31, 69, 105, 23, false, true);
//   ...
//   if (dialog.MsgProc(message, context)) return 0;  // in the window's procedure
//   if (dialog.NeedsRender(context)) dialog.OnRender(elapsed, context);  // in the scene
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/draw_list.h"
#include "platform/result.h"
#include "platform/window.h"
#include "widgets/controls.h"
#include "widgets/element.h"

namespace platform {
class Font;
class GpuTexture;
}  // namespace platform

namespace widgets {

class CWidgetResources;

// Events raised by controls (from input only).
enum DialogEvent : unsigned {
    EVENT_COMBOBOX_SELECTION_CHANGED = 0x0201,
    EVENT_BUTTON_CHECKED = 0x0401,
    EVENT_SLIDER_VALUE_CHANGED = 0x0501,
};

using DialogEventCallback = void (*)(unsigned event, int controlId, CControl* control, void* userContext);

// How a gauge is drawn, asked by its id each time it is drawn.
enum class GaugeFigure { None, Needle, Counter3, Counter5 };
struct GaugeReading {
    GaugeFigure figure = GaugeFigure::None;
    float turns = 0;      // needle: clockwise from straight up
    unsigned count = 0;   // counters
    float x = 0, y = 0;   // counters: where the first digit starts
    bool operator==(const GaugeReading&) const = default;
};
// Seconds the pointer rests on a control before its tooltip shows.
constexpr double TOOLTIP_DELAY = 0.6;

// Must only read (it is also asked when the dialog checks whether its picture changed).
using GaugeValueCallback = GaugeReading (*)(int gaugeId, void* userContext);

// What the shell hands a dialog with every message and every picture.
struct DialogContext {
    int nPanelPage = 1;        // the current page
    bool bFineAdjust = false;  // sliders move by one per mouse move while dragged
    double fTime = 0;          // absolute seconds: the caret blinks by it
    float fMilesTraveled = 0;  // for the miles read-out
    int nIntroAlpha = 255;     // alpha of the miles read-out
    bool operator==(const DialogContext&) const = default;
};

class CDialog {
public:
    CDialog();
    ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Attaches the dialog to the registry (registering it, so that the registry's device
    // calls reach it) and gives it the skin: texture slots 0 to 2, font slot 0 and the
    // default elements of every kind.
    void Init(CWidgetResources* resources, bool registerDialog = true);
    CWidgetResources* Resources() const { return m_pResources; }

    void SetCallback(DialogEventCallback callback, void* userContext = nullptr);
    void SetGaugeCallback(GaugeValueCallback callback, void* userContext = nullptr);
    // The miles read-out drawn after the controls.
    void SetMilesReadout(bool shown);

    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Controls added afterwards start with these elements.
    platform::Result SetDefaultElement(int controlType, int elementIndex, const CElement& element);
    const CElement* GetDefaultElement(int controlType, int elementIndex) const;

    // Each returns OutOfMemory when the control cannot be made; created may be null.
    platform::Result AddStatic(int id, std::wstring_view text, int x, int y, int width, int height,
                               bool isDefault = false, CStatic** created = nullptr);
    platform::Result AddImage(int id, int x, int y, int width, int height, CImageControl** created = nullptr);
    platform::Result AddGauge(int id, int x, int y, int width, int height, float centerX, float centerY,
                              float pivot, float scale, CGauge** created = nullptr);
    platform::Result AddTwoStateButton(int id, std::wstring_view text, int x, int y, int width, int height,
                                       bool squareBox = false, bool checked = false, unsigned hotkey = 0,
                                       bool isDefault = false, CTwoStateButton** created = nullptr);
    platform::Result AddSlider(int id, int x, int y, int width, int height, int min = 0, int max = 100,
                               int value = 50, bool isDefault = false, CSlider** created = nullptr);
    platform::Result AddEditBox(int id, std::wstring_view text, int x, int y, int width, int height,
                                bool isDefault = false, CEditBox** created = nullptr);
    platform::Result AddComboBox(int id, int x, int y, int width, int height, unsigned hotkey = 0,
                                 bool isDefault = false, CComboBox** created = nullptr);
    // Gives the control its kind's default elements and appends it.
    platform::Result AddControl(std::unique_ptr<CControl> control);

    // The first in creation order, or null. Ids may repeat across kinds.
    CControl* GetControl(int id) const;
    CControl* GetControl(int id, int controlType) const;
    CStatic* GetStatic(int id) const;
    CImageControl* GetImage(int id) const;
    CGauge* GetGauge(int id) const;
    CTwoStateButton* GetButton(int id) const;
    CSlider* GetSlider(int id) const;
    CEditBox* GetEditBox(int id) const;
    CComboBox* GetComboBox(int id) const;
    const std::vector<std::unique_ptr<CControl>>& Controls() const { return m_Controls; }

    void SetControlEnabled(int id, bool enabled);
    bool GetControlEnabled(int id) const;
    // Every control of the dialog gets the page.
    void SetPage(int page);

    // Mouse messages go to the control holding the press, then the focused control, then
    // the control at the point; keys to the focused control, then to hotkeys; text input
    // to the focused control. A lost mouse grab ends the press as a release outside every
    // control. Returns true when a control handled the message.
    bool MsgProc(const platform::Message& message, const DialogContext& context);
    // The control a mouse message at the point goes to (the image fallback included).
    CControl* GetControlAtPoint(int x, int y, int page) const;

    void RequestFocus(CControl* control);
    void ClearFocus();
    CControl* GetFocus() const { return m_pControlFocus; }
    // The control a press was given to, until its release.
    CControl* GetPressedControl() const { return m_pControlPressed; }

    // Records the picture: controls in creation order, the focused one last, then the
    // miles read-out. Colours blend over the elapsed seconds.
    // With areas, only those parts of the picture are drawn again: the gauges outside
    // them keep the readings they were last drawn with.
    void Record(platform::DrawList& list, float elapsed, const DialogContext& context, std::span<const Rect> areas);
    void Record(platform::DrawList& list, float elapsed, const DialogContext& context, const Rect* area = nullptr) {
        Record(list, elapsed, context, area ? std::span<const Rect>(area, 1) : std::span<const Rect>());
    }
    // Records into the registry's draw list once and draws it into the open scene, under
    // each area's scissor when there are areas; returns the number of draw calls.
    int OnRender(float elapsed, const DialogContext& context, std::span<const Rect> areas);
    int OnRender(float elapsed, const DialogContext& context, const Rect* area = nullptr) {
        return OnRender(elapsed, context, area ? std::span<const Rect>(area, 1) : std::span<const Rect>());
    }

    // Whether a picture recorded now could differ from the last one: a state change,
    // a colour still blending, the caret blinking, another context or gauge reading.
    bool NeedsRender(const DialogContext& context) const { return ChangedArea(context).has_value(); }
    // Where it could differ, in the window's pixels: nothing, the look areas of the
    // controls whose looks changed or still blend, the gauges whose figures moved (where
    // they were drawn and where they are now; left out, they keep their drawn readings
    // until asked for), or everywhere.
    enum class Gauges { Included, LeftOut };
    std::optional<Rect> ChangedArea(const DialogContext& context, Gauges gauges = Gauges::Included) const;
    // The same as rectangles apart, each a control's look area or a gauge's: false when
    // it could differ anywhere.
    bool ChangedAreas(const DialogContext& context, Gauges gauges, std::vector<Rect>& areas) const;
    // Whether its picture may change with the time alone, with no message and no new
    // gauge reading: a caret that blinks or colours still blending.
    bool ChangesWithTime() const;
    // Bumped by every change of a control's or the dialog's state.
    uint64_t ChangeCount() const { return m_nChangeCount; }
    void Changed() { ++m_nChangeCount; }
    // A control's look changed in the area (dialog pixels) only.
    void ChangedLook(const Rect& area);

    // The control whose tooltip shows at the time: the pointer has rested on it for the
    // tooltip delay since it came there, with no press since; null for none.
    const CControl* TooltipControl(double time) const;

    // Raises the event to the callback.
    void SendEvent(unsigned event, bool fromInput, CControl* control);

    // For controls, during a message or a recording.
    const DialogContext& Context() const { return m_Context; }
    void DrawSprite(const CElement& element, const Rect& destination);
    void DrawSprite(const CElement& element, const platform::DrawRect& destination);
    // Text in the element's font, current font colour and format, inside the rectangle.
    void DrawText(std::wstring_view text, const CElement& element, const Rect& destination);
    void DrawRect(const Rect& rect, uint32_t color);
    void DrawFan(int textureSlot, const platform::DrawVertex (&corners)[4]);
    void SetClip(const Rect& rect);
    void ResetClip();
    platform::Font* GetFont(int slot) const;
    GaugeReading ReadGauge(int id) const;
    // Raised by a control's Render while its colours still blend.
    void NoteBlending(const CControl& control);

private:
    void OnMouseMove(int x, int y, int page);
    bool HandleHotkey(unsigned key);
    void RecordMilesReadout();
    void RecordTooltip(const CControl& control);
    bool TooltipPending() const;

    CWidgetResources* m_pResources = nullptr;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::vector<std::unique_ptr<CControl>> m_Controls;
    struct DefaultElement {
        int controlType;
        int index;
        CElement element;
    };
    std::vector<DefaultElement> m_DefaultElements;
    DialogEventCallback m_pCallback = nullptr;
    void* m_pCallbackContext = nullptr;
    GaugeValueCallback m_pGaugeCallback = nullptr;
    void* m_pGaugeContext = nullptr;
    bool m_bMilesReadout = false;

    CControl* m_pControlFocus = nullptr;
    CControl* m_pControlMouseOver = nullptr;
    CControl* m_pControlPressed = nullptr;
    double m_fHoverStart = 0;        // when the pointer came onto the control under it
    bool m_bTooltipDismissed = false;  // by a press, until the pointer moves to another control
    int m_nPointerX = 0, m_nPointerY = 0;
    const CControl* m_pRecordedTooltip = nullptr;

    DialogContext m_Context;
    platform::DrawList* m_pDrawList = nullptr;

    uint64_t m_nChangeCount = 1;
    uint64_t m_nRecordedChangeCount = 0;
    bool m_bBlending = false;
    // Where the looks changed since the recording, and where its colours still blended
    // (none: nowhere; everywhere when a control that may draw anywhere blends).
    std::vector<Rect> m_LooksChanged, m_BlendingAreas;
    bool m_bBlendingAnywhere = false;
    DialogContext m_RecordedContext;
    std::vector<GaugeReading> m_RecordedGauges;
    int m_nRecordedCaretPhase = -1;
};

}  // namespace widgets
