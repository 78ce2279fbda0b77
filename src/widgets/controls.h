// The control kinds of the kit. Each control's behaviour (messages, state, events) is
// apart from its drawing, which only records quads and text into the dialog's draw list,
// so that behaviour runs and is tested without a device.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/window.h"
#include "widgets/element.h"

namespace widgets {

class CDialog;

// Control kinds by number.
enum ControlType {
    CONTROL_STATIC = 1,
    CONTROL_BUTTON = 2,  // two-state button
    CONTROL_IMAGE = 3,
    CONTROL_GAUGE = 4,
    CONTROL_COMBOBOX = 6,
    CONTROL_SLIDER = 7,
    CONTROL_EDITBOX = 8,
    CONTROL_SCROLLBAR = 11,  // inside a combo box
};

// Pages: every control has one; 0 shows it on every page.
constexpr int PAGE_ALL = 0;
constexpr int PAGE_DASHBOARD = 1;
constexpr int PAGE_SHARED_STRIPS = 6;  // images drawn on every page but the dashboard
// The panel's background image: a press that falls on nothing else lands on it and drags the panel.
constexpr int PANEL_BACKGROUND_ID = 90;
// A press on the panel's background starts a drag of the whole panel from the press's point.
void BeginPanelDrag(const platform::Message& message);

class CControl {
public:
    CControl(CDialog* dialog, int type) : m_pDialog(dialog), m_Type(type) {}
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    int GetType() const { return m_Type; }

    // Behaviour. Each returns true when it handled the message. x, y: dialog pixels.
    virtual bool HandleKeyboard(const platform::Message& message) { return false; }
    virtual bool HandleMouse(const platform::Message& message, int x, int y) { return false; }
    virtual bool CanHaveFocus() const { return false; }
    virtual void OnFocusIn();
    virtual void OnFocusOut();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnHotkey() {}
    virtual bool ContainsPoint(int x, int y) const { return m_rcBoundingBox.Contains(x, y); }

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_bEnabled; }
    virtual void SetVisible(bool visible);
    bool GetVisible() const { return m_bVisible; }
    void SetPage(int page);

    // Whether the control is drawn while the page is current.
    virtual bool IsDrawnOnPage(int page) const { return m_nPage == PAGE_ALL || m_nPage == page; }
    // Records the control's picture; blends its colours over the elapsed seconds.
    virtual void Render(float elapsed) {}
    // The element state a control draws in: hidden, disabled, pressed, mouse-over, focus or normal,
    // the first that holds.
    int DrawState(bool pressed) const;

    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    // Recomputes the inner rectangles after a move or resize.
    virtual void UpdateRects();

    // The normal-state font colour of element 0.
    void SetTextColor(uint32_t color);
    CElement* GetElement(int index);
    void SetElement(int index, const CElement& element);
    // Every element's shown colours jump to the normal state's.
    void Refresh();

    // Tells the dialog that the control's picture changed.
    void Changed();
    // Tells the dialog that the control looks otherwise where it is (a state or colour,
    // not its place, size or page): only its look area must be drawn again.
    void ChangedLook();
    // Where the control draws, in dialog pixels; none when it may draw anywhere.
    virtual std::optional<Rect> LookArea() const { return std::nullopt; }

    // What the control is for, shown in a small label after the pointer rests on it.
    void SetTooltip(std::wstring_view text) { m_strTooltip = text; }
    const std::wstring& GetTooltip() const { return m_strTooltip; }

    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_nPage = PAGE_ALL;
    bool m_bVisible = true;
    bool m_bMouseOver = false;
    bool m_bHasFocus = false;
    bool m_bIsDefault = false;
    unsigned m_nHotkey = 0;  // a virtual-key code, 0 for none
    void* m_pUserData = nullptr;
    CDialog* m_pDialog;
    std::vector<CElement> m_Elements;
    Rect m_rcBoundingBox;

protected:
    int m_ID = 0;
    int m_Type;
    bool m_bEnabled = true;
    std::wstring m_strTooltip;
};

// Kind 1: a text in element 0's font, colour and format.
class CStatic : public CControl {
public:
    explicit CStatic(CDialog* dialog) : CControl(dialog, CONTROL_STATIC) {}
    bool IsDrawnOnPage(int) const override { return true; }
    bool ContainsPoint(int, int) const override { return false; }
    void Render(float elapsed) override;
    const std::wstring& GetText() const { return m_strText; }
    void SetText(std::wstring_view text);

protected:
    std::wstring m_strText;
};

// Kind 3: one picture stretched over the control; never takes the focus and is never
// found by position, only as the fallback of a press on nothing else.
class CImageControl : public CControl {
public:
    explicit CImageControl(CDialog* dialog) : CControl(dialog, CONTROL_IMAGE) {}
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    bool IsDrawnOnPage(int page) const override;
    // Its picture does not follow the pointer.
    void OnMouseEnter() override { m_bMouseOver = true; }
    void OnMouseLeave() override { m_bMouseOver = false; }
    std::optional<Rect> LookArea() const override { return m_rcBoundingBox; }
    void Render(float elapsed) override;

    int m_bPressed = 0;
};

struct GaugeReading;

// Kind 4: a needle or a counter, its value asked of the dialog's gauge callback by id.
class CGauge : public CControl {
public:
    CGauge(CDialog* dialog, float centerX, float centerY, float pivot, float scale)
        : CControl(dialog, CONTROL_GAUGE), m_fCenterX(centerX), m_fCenterY(centerY), m_fPivot(pivot), m_fScale(scale) {}
    bool IsDrawnOnPage(int page) const override { return page == PAGE_DASHBOARD; }
    bool ContainsPoint(int, int) const override { return false; }
    void Render(float elapsed) override;
    // True when the reading draws what the drawn one drew, to the pixel: the same digits,
    // or a needle whose farthest end moved less than a quarter of a pixel.
    bool ShowsSame(const GaugeReading& drawn, const GaugeReading& now) const;
    // The pixels the reading's figure covers in the dialog, with a pixel to spare for
    // the smoothed edges.
    Rect PictureBounds(const GaugeReading& reading) const;

    float m_fCenterX, m_fCenterY, m_fPivot, m_fScale;
};

// Kind 2: a picture button that is checked or not. Element 0 is the unchecked picture,
// element 1 the checked ("lit") one; the text is kept but not drawn. A latched button is
// never unchecked by the mouse, only by the program.
class CTwoStateButton : public CControl {
public:
    CTwoStateButton(CDialog* dialog, bool squareBox) : CControl(dialog, CONTROL_BUTTON), m_bSquareBox(squareBox) {}
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void OnHotkey() override;
    bool ContainsPoint(int x, int y) const override;
    void UpdateRects() override;
    // Only its pictures, not its text, are drawn.
    std::optional<Rect> LookArea() const override { return Union(m_rcBoundingBox, m_rcButton); }
    void Render(float elapsed) override;

    bool GetChecked() const { return m_bChecked; }
    // Raises the checked event when from input and the dialog has a callback.
    void SetChecked(bool checked, bool fromInput = false);
    const std::wstring& GetText() const { return m_strText; }
    void SetText(std::wstring_view text);  // up to 259 characters

    int m_bPressed = 0;
    int m_bSquareBox = 0;
    int m_bLatch = 0;
    int m_bChecked = 0;
    Rect m_rcButton, m_rcText;

protected:
    std::wstring m_strText;
};

// Kind 7: a thumb on a track between a minimum and a maximum. Element 0 is the track,
// element 1 the thumb. With fine adjust, a drag moves by exactly one per mouse move.
class CSlider : public CControl {
public:
    explicit CSlider(CDialog* dialog) : CControl(dialog, CONTROL_SLIDER) {}
    bool HandleKeyboard(const platform::Message& message) override;
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    bool ContainsPoint(int x, int y) const override;
    void UpdateRects() override;
    void Render(float elapsed) override;

    int GetValue() const { return m_nValue; }
    // Clamped to the range; raises the value event when from input and it changed.
    void SetValue(int value, bool fromInput = false);
    void SetRange(int min, int max);
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    bool IsDragging() const { return m_bPressed; }

protected:
    int ValueFromX(int x) const;

    int m_nValue = 50, m_nMin = 0, m_nMax = 100;
    bool m_bPressed = false;
    int m_nDragX = 0;       // cursor x at the last drag step
    int m_nDragOffset = 0;  // cursor x minus thumb centre at the press
    Rect m_rcButton;        // the thumb
};

// Kind 11: a vertical bar of up and down arrows, a track and a thumb, scrolling a range
// of positions by one page. Elements: 0 track, 1 up arrow, 2 down arrow, 3 thumb.
class CScrollBar : public CControl {
public:
    explicit CScrollBar(CDialog* dialog);
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    void UpdateRects() override;
    void Render(float elapsed) override;

    // Positions start to end − 1; the thumb covers one page of them.
    void SetTrackRange(int start, int end);
    int GetTrackPos() const { return m_nPosition; }
    void SetTrackPos(int position);
    int GetPageSize() const { return m_nPageSize; }
    void SetPageSize(int pageSize);
    void Scroll(int delta);
    // Scrolls just enough to show the position.
    void ShowItem(int index);
    bool IsDragging() const { return m_bDrag; }

protected:
    void Cap();
    void UpdateThumbRect();

    bool m_bShowThumb = true;
    bool m_bDrag = false;
    Rect m_rcUpButton, m_rcDownButton, m_rcTrack, m_rcThumb;
    int m_nPosition = 0, m_nPageSize = 1, m_nStart = 0, m_nEnd = 1;
    int m_nThumbOffset = 0;  // cursor y minus thumb top while dragging
};

// Kind 8: a one-line text field. Typed text arrives as UTF-8 and is kept as wide text;
// the caret, the selection (click, shift-click, drag, shift-arrows, Ctrl+A), Backspace,
// Delete, Home, End and the clipboard (Ctrl+C, X, V) behave as in any text field.
// Elements: 0 the text area, 1 to 8 the border pieces (top-left, top, top-right, left,
// right, bottom-left, bottom, bottom-right).
class CEditBox : public CControl {
public:
    explicit CEditBox(CDialog* dialog);
    bool HandleKeyboard(const platform::Message& message) override;
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void OnFocusIn() override;
    void OnFocusOut() override;
    void UpdateRects() override;
    void Render(float elapsed) override;

    const std::wstring& GetText() const { return m_strText; }
    int GetTextLength() const { return int(m_strText.size()); }
    // Puts the caret at the end; select all selects the whole new text.
    void SetText(std::wstring_view text, bool selectAll = false);
    void ClearText();
    // Inserts at the caret, replacing the selection, as typing does.
    void InsertText(std::wstring_view text);

    int GetCaret() const { return m_nCaret; }
    int GetSelectionStart() const { return m_nSelStart; }
    // The selection runs between the selection start and the caret.
    void SetSelection(int start, int caret);
    std::wstring GetSelectedText() const;

    void SetTextColor(uint32_t color) { m_TextColor = color; Changed(); }
    // A grey hint shown while the box is empty and not focused; never part of the text.
    void SetPlaceholder(std::wstring_view hint);
    const std::wstring& GetPlaceholder() const { return m_strPlaceholder; }
    void SetSelectedTextColor(uint32_t color) { m_SelTextColor = color; Changed(); }
    void SetSelectedBackColor(uint32_t color) { m_SelBkColor = color; Changed(); }
    void SetCaretColor(uint32_t color) { m_CaretColor = color; Changed(); }
    void SetBorderWidth(int border);
    void SetSpacing(int spacing);

    // Whether the caret shows at the time (it blinks while the box has the focus).
    bool CaretShownAt(double time) const;
    // The first character drawn at the left: the scrolled one while focused; an unfocused
    // box shows its text from the start.
    int FirstShown() const { return m_bHasFocus ? m_nFirstVisible : 0; }

protected:
    void DeleteSelection();
    void PlaceCaret(int caret);  // also scrolls the text to keep the caret in view
    int CharacterAt(int x) const;
    // Left edge of every character from the text's start, then its end.
    std::vector<float> Edges() const;
    void CopyToClipboard() const;
    void PasteFromClipboard();

    std::wstring m_strText;
    std::wstring m_strPlaceholder;
    int m_nCaret = 0, m_nSelStart = 0;
    int m_nFirstVisible = 0;  // first character shown at the left of the text area
    int m_nBorder = 1, m_nSpacing = 2;
    bool m_bMouseDrag = false;
    double m_fCaretStart = 0;  // time the caret was last moved; it shows first
    uint32_t m_TextColor = 0xFF101010, m_PlaceholderColor = 0xFF8A8A8A, m_SelTextColor = 0xFFFAFAFA, m_SelBkColor = 0xFF28325C,
             m_CaretColor = 0xFF000000;
    Rect m_rcText;
    Rect m_rcRender[9];
};

struct ComboBoxItem {
    std::wstring strText;
    void* pData = nullptr;
    Rect rcActive;
    bool bVisible = false;
};

// Kind 6: a closed box showing the selected item, opened by a click into a drop-down
// list with a scroll bar. Elements: 0 main, 1 button, 2 drop-down, 3 selection.
class CComboBox : public CControl {
public:
    explicit CComboBox(CDialog* dialog);
    bool HandleKeyboard(const platform::Message& message) override;
    bool HandleMouse(const platform::Message& message, int x, int y) override;
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void OnFocusOut() override;
    void OnHotkey() override;
    bool IsDrawnOnPage(int) const override { return true; }
    bool ContainsPoint(int x, int y) const override;
    void UpdateRects() override;
    void Render(float elapsed) override;

    platform::Result AddItem(std::wstring_view text, void* data);
    void RemoveItem(int index);
    void RemoveAllItems();
    int FindItem(std::wstring_view text, int start = 0) const;
    bool ContainsItem(std::wstring_view text, int start = 0) const { return FindItem(text, start) >= 0; }
    int GetNumItems() const { return int(m_Items.size()); }
    const ComboBoxItem* GetItem(int index) const;
    void* GetItemData(int index) const;
    // -1 when nothing is selected.
    int GetSelectedIndex() const { return m_iSelected; }
    const ComboBoxItem* GetSelectedItem() const { return GetItem(m_iSelected); }
    void* GetSelectedData() const;
    // Each returns false and changes nothing when there is no such item.
    bool SetSelectedByIndex(int index);
    bool SetSelectedByData(void* data);
    bool SetSelectedByText(std::wstring_view text);
    void SetDropHeight(int height);
    int GetDropHeight() const { return m_nDropHeight; }
    bool IsOpen() const { return m_bOpened; }
    CScrollBar& ScrollBar() { return m_ScrollBar; }
    // Where the open list shows, in dialog pixels.
    const Rect& DropdownRect() const { return m_rcDropdown; }

protected:
    void Open();
    void Close();
    void Select(int index, bool fromInput);
    // The bar's range and the rectangles in the drop-down of the items from `from` on.
    void LayoutItems(size_t from = 0);

    std::vector<ComboBoxItem> m_Items;
    int m_iSelected = -1;
    int m_iFocused = -1;  // highlighted in the open list
    int m_nDropHeight = 100;
    int m_nScrollBarWidth = 16;
    bool m_bOpened = false;
    bool m_bPressed = false;
    CScrollBar m_ScrollBar;
    Rect m_rcText, m_rcButton, m_rcDropdown, m_rcDropdownText;
};

}  // namespace widgets
