/*
 * Turns one layout row into a live control on a dialog. Add has Create make the control for the
 * row's kind, then sets its page, dresses its first two elements from the row's looks, has it work
 * out its rectangles and applies the flags last. A kind without a case in Create, or a control the
 * dialog could not add, ends the row there without a word to the caller.
 */
#include "panel/panel_rows.h"

namespace panel_rows {
namespace {

using namespace widgets;

// Edit boxes write in near black; selection and caret keep the kit's colours.
constexpr uint32_t EDIT_TEXT_COLOR = 0xFF050505;

void Dress(CControl& control, int index, const ElementLook& look) {
    // An element the control lacks is passed over, so the same two calls in Add serve every kind.
    CElement* element = control.GetElement(index);
    if (!element || look.look == Look::Skin) return;
    if (look.look == Look::RectOnly) {
        element->rcTexture = look.texels;
    } else {
        element->SetTexture(look.slot, look.texels);
        // Set after SetTexture; 0 counts as no colour, so transparent black cannot be asked for.
        if (look.normalColor) element->TextureColor.States[STATE_NORMAL] = look.normalColor;
    }
    element->Refresh();
}

// Null when the control could not be added: each add then leaves its pointer null, so its
// result says nothing more.
CControl* Create(CDialog& dialog, const Row& row) {
    switch (row.kind) {
    case CONTROL_IMAGE: {
        CImageControl* image = nullptr;
        platform::IgnoreResult(dialog.AddImage(row.id, row.x, row.y, row.width, row.height, &image));
        return image;
    }
    case CONTROL_GAUGE: {
        CGauge* gauge = nullptr;
        platform::IgnoreResult(dialog.AddGauge(row.id, row.x, row.y, row.width, row.height, row.reals[0], row.reals[1],
                                               row.reals[2], row.reals[3], &gauge));
        return gauge;
    }
    case CONTROL_BUTTON: {
        CTwoStateButton* button = nullptr;
        platform::IgnoreResult(dialog.AddTwoStateButton(row.id, L"", row.x, row.y, row.width, row.height,
                                                        row.flags & SQUARE_BOX, row.flags & CHECKED, 0, false,
                                                        &button));
        // The & binds tighter than the ?:, so this tests the LATCH bit.
        if (button) button->m_bLatch = row.flags & LATCH ? 1 : 0;
        return button;
    }
    case CONTROL_SLIDER: {
        CSlider* slider = nullptr;
        // A row has no fields for 0, 100 and 50, so all sliders made here start alike.
        platform::IgnoreResult(
            dialog.AddSlider(row.id, row.x, row.y, row.width, row.height, 0, 100, 50, false, &slider));
        return slider;
    }
    case CONTROL_EDITBOX: {
        CEditBox* edit = nullptr;
        platform::IgnoreResult(dialog.AddEditBox(row.id, L"", row.x, row.y, row.width, row.height, false, &edit));
        if (edit) edit->SetTextColor(EDIT_TEXT_COLOR);
        return edit;
    }
    default: return nullptr;
    }
}

}  // namespace

void Add(CDialog& dialog, const Row& row) {
    CControl* control = Create(dialog, row);
    if (!control) return;
    control->SetPage(row.page);
    Dress(*control, 0, row.element0);
    Dress(*control, 1, row.element1);
    // A slider sizes its thumb from the thumb's picture.
    control->UpdateRects();
    if (row.flags & INSTANT_COLOR)
        if (CElement* element = control->GetElement(0)) element->m_bInstantColor = 1;
    if (row.flags & DISABLED) control->SetEnabled(false);
    if (row.flags & HIDDEN) control->SetVisible(false);
}

}  // namespace panel_rows
