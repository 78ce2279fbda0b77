/*
 * Builds the popup's six dialogs, fills the control panel from a table of rows, and gives the rest
 * of the program a way to read and set the panel's buttons by id. Clicks go out through
 * OnDialogEvent, and button states come back through SetPanelButton, which raises no event.
 * g_apDialogs owns the dialogs while the widget registry holds plain pointers to them, so teardown
 * clears a slot before freeing its dialog. Before CreateDialogs and after DestroyDialogs the
 * button functions find no panel and do nothing or answer false.
 */
#include "panel/panel_dialogs.h"

#include "panel/gauges.h"
#include "panel/panel_events.h"
#include "panel/panel_rows.h"
#include "panel/strips.h"
#include "shared/settings.h"
#include "widgets/skin.h"
#include "widgets/widget_resources.h"

namespace {

using namespace panel_rows;
using widgets::CONTROL_BUTTON;
using widgets::CONTROL_GAUGE;
using widgets::CONTROL_IMAGE;
using widgets::CONTROL_SLIDER;

// The kind is part of what identifies a row, because an id can occur twice: 765 is a button on
// every page and also an image on page 7.
constexpr int B = CONTROL_BUTTON, I = CONTROL_IMAGE, G = CONTROL_GAUGE, S = CONTROL_SLIDER;
constexpr uint32_t SPEED_FRAME_COLOR = 0xE6FFFFFF, COUNTER_WINDOW_COLOR = 0x50FFFFFF;
constexpr uint32_t HIDE_LABEL_COLOR = 0xFFE8E4D8;

// Every control of the panel but the tell-a-friend page's, in creation order.
const Row PANEL_ROWS[] = {
    // The pages' backgrounds; 90 takes every press that falls on nothing else.
    {90, I, 1, 0, 0, 384, 256, RectOnly(128, 256, 512, 512)},
    {629, I, 2, 0, 0, 384, 256, Tex(1, 128, 256, 512, 512)},
    {636, I, 3, 0, 0, 384, 256, Tex(1, 128, 256, 512, 512)},
    {767, I, 7, 0, 0, 384, 256, Tex(1, 128, 256, 512, 512)},
    {649, I, 4, 0, 0, 384, 256, Tex(1, 128, 256, 512, 512)},
    {710, I, 5, 0, 0, 384, 256, Tex(1, 128, 256, 512, 512)},
    // On every page: the tabs, close, tell-a-friend, the links page and both web sites.
    {731, B, 0, 34, 37, 83, 26, RectOnly(161, 293, 245, 319), RectOnly(161, 230, 245, 256), LATCH | CHECKED},
    {732, B, 0, 117, 37, 66, 26, RectOnly(245, 293, 311, 319), RectOnly(245, 230, 311, 256), LATCH},
    {733, B, 0, 183, 37, 85, 26, RectOnly(311, 293, 396, 319), RectOnly(311, 230, 396, 256), LATCH},
    {734, B, 0, 268, 37, 87, 26, RectOnly(396, 293, 483, 319), RectOnly(396, 230, 483, 256), LATCH},
    {100, B, 0, 322, 6, 21, 21, RectOnly(450, 262, 471, 283), RectOnly(486, 205, 507, 226), SQUARE_BOX},
    {719, B, 0, 278, 0, 38, 32, RectOnly(0, 0, 38, 32), RectOnly(38, 0, 76, 32), LATCH},
    {764, B, 0, 249, 227, 22, 22, RectOnly(377, 483, 399, 505), RectOnly(487, 230, 509, 252), LATCH},
    {765, B, 0, 275, 233, 72, 15, RectOnly(403, 489, 475, 504), RectOnly(6, 48, 78, 63), LATCH},
    {768, B, 0, 40, 235, 113, 10, RectOnly(128, 178, 241, 188), RectOnly(128, 188, 241, 198), LATCH},
    // The dashboard: flight buttons, engine lamp, the instruments.
    {771, B, 1, 31, 69, 105, 23, RectOnly(158, 325, 263, 348), RectOnly(128, 118, 233, 141), LATCH | CHECKED},
    {772, B, 1, 31, 97, 87, 23, RectOnly(158, 353, 245, 376), RectOnly(128, 152, 215, 175), LATCH},
    {770, B, 1, 241, 67, 24, 25, RectOnly(369, 324, 392, 348), RectOnly(369, 199, 392, 223), LATCH},
    {741, G, 1, 0, 0, 7, 46, RectOnly(94, 108, 109, 197), Skin(), 0, {75, 177, 0.2f, 0.75f}},
    {742, G, 1, 0, 0, 5, 46, RectOnly(94, 108, 109, 197), Skin(), 0, {75, 177, 0.2f, 0.95f}},
    {743, I, 1, 64, 169, 21, 21, Tex(0, 0, 100, 21, 121)},
    {744, I, 1, 30, 134, 84, 53, Tex(0, 0, 145, 81, 197)},
    {745, G, 1, 0, 0, 7, 100, RectOnly(110, 100, 125, 200), Skin(), 0, {317, 177, 0.5f, 0.72f}},
    {746, I, 1, 272, 134, 84, 53, Tex(0, 0, 145, 81, 197)},
    {747, G, 1, 0, 0, 0, 0, Skin(), Skin(), 0, {0, 0, 0, 1}},
    {748, I, 1, 271, 77, 80, 24, Tex(0, 396, 199, 479, 223, SPEED_FRAME_COLOR)},
    {772, I, 1, 51, 188, 46, 14, Tex(0, 76, 382, 122, 396, COUNTER_WINDOW_COLOR)},
    {771, G, 1, 0, 0, 0, 0, Skin(), Skin(), 0, {0, 0, 0, 1}},
    // The strips the other pages share.
    {735, I, 6, 39, 73, 313, 49, Tex(1, 0, 0, 313, 49)},
    {736, I, 6, 39, 73, 313, 49, Tex(1, 350, 0, 663, 49)},
    {737, I, 6, 39, 123, 313, 49, Tex(1, 0, 0, 313, 49)},
    {738, I, 6, 39, 123, 313, 49, Tex(1, 350, 0, 663, 49)},
    {739, I, 6, 39, 173, 313, 49, Tex(1, 0, 0, 313, 49)},
    {740, I, 6, 39, 173, 313, 49, Tex(1, 350, 0, 663, 49)},
    // The pictures and controls of the other pages.
    {763, I, 2, 48, 81, 280, 128, Tex(1, 232, 126, 512, 254)},
    // The links page's box, drawn as it is, is centred on the page; its button lies on the
    // button's picture at the box's top-left.
    {765, I, 7, 101, 81, 275, 140, Tex(2, 0, 0, 275, 140)},
    {769, B, 7, 102, 82, 180, 25, Tex(2, 1, 1, 181, 26), Tex(2, 1, 143, 181, 168), LATCH},
    {773, I, 3, 50, 75, 278, 145, Tex(2, 5, 175, 283, 320)},
    {776, I, 4, 98, 97, 192, 113, Tex(2, 287, 11, 478, 124)},
    {774, B, 4, 95, 91, 37, 32, Tex(2, 17, 342, 54, 374), Tex(2, 17, 374, 54, 406), INSTANT_COLOR},
    {775, B, 4, 95, 135, 37, 32, Tex(2, 17, 342, 54, 374), Tex(2, 17, 374, 54, 406), INSTANT_COLOR | CHECKED},
    {653, B, 6, 111, 71, 78, 10, RectOnly(370, 135, 448, 145), RectOnly(370, 147, 448, 157), INSTANT_COLOR},
    {107, S, 4, 100, 175, 182, 12, RectOnly(483, 137, 497, 151), RectOnly(481, 156, 499, 168)},
};

}  // namespace

// The hide-under-full-screen button takes its starting check from g_bHideUnderFullScreen, so that
// setting must hold its value before this runs. Call DestroyDialogs before calling this again: a
// slot that is still filled keeps its old pointer, while the array entry is replaced and the
// dialog it owned is freed.
void CreateDialogs() {
    for (int index = 0; index < DIALOG_COUNT; ++index) {
        auto dialog = std::make_unique<widgets::CDialog>();
        dialog->Init(&g_WidgetResources);
        dialog->SetCallback(OnDialogEvent, nullptr);
        dialog->SetSize(384, 256);
        // The slot gets a borrowed pointer, taken before the move below leaves the local one null.
        if (!g_WidgetResources.DialogSlot(index)) g_WidgetResources.SetDialogSlot(index, dialog.get());
        g_apDialogs[size_t(index)] = std::move(dialog);
    }
    // The loop above has filled every entry, so this one can be dereferenced without a check.
    widgets::CDialog& panel = *g_apDialogs[PANEL_DIALOG];
    panel.SetGaugeCallback(ReadPanelGauge, nullptr);
    for (const Row& row : PANEL_ROWS) panel_rows::Add(panel, row);
    // Hiding under full-screen windows: a ring like the car-size choice's, and its words.
    panel_rows::Add(panel, {ID_HIDE_UNDER_FULL_SCREEN, B, SETTINGS_PAGE, 100, 212, 14, 14, Tex(2, 17, 374, 54, 406),
                            Tex(2, 17, 342, 54, 374), INSTANT_COLOR | (g_bHideUnderFullScreen ? CHECKED : 0u)});
    // Stays null unless AddStatic succeeds, so it is used only inside the branch; without the
    // label the panel still works, as ShowPageLabels checks for it.
    widgets::CStatic* label = nullptr;
    // The words stand beside the ring: it ends at x = 100 + 14 = 114 and they start at 120. Both
    // are centred on y = 219, from 212 + 14 / 2 and 211 + 16 / 2.
    if (Succeeded(panel.AddStatic(ID_HIDE_UNDER_FULL_SCREEN_LABEL, L"Hide under full-screen windows", 120, 211, 200,
                                  16, false, &label))) {
        label->SetVisible(false);  // shown with its page
        label->SetTextColor(HIDE_LABEL_COLOR);
        label->GetElement(0)->iFont = widgets::SKIN_SMALL_FONT;
        label->GetElement(0)->dwTextFormat = widgets::TEXT_LEFT | widgets::TEXT_VCENTER;
    }
    // Needs both editor dialogs to exist already, since it takes them by reference.
    CreateEditorControls(*g_apDialogs[POSE_EDITOR_DIALOG], *g_apDialogs[ANIMATION_EDITOR_DIALOG]);
    // The editor's dialogs carry their own pages, so that no panel page shows them.
    g_apDialogs[0]->SetPage(PAGE_POSE_EDITOR);
    g_apDialogs[1]->SetPage(PAGE_ANIMATION_EDITOR);
    g_apDialogs[3]->SetMilesReadout(true);
    ResetStrips();
    ResetGauges();
}

// Can run before CreateDialogs or twice in a row: an empty entry compares equal only to an empty
// slot, and clearing either again changes nothing.
void DestroyDialogs() {
    for (int index = 0; index < DIALOG_COUNT; ++index) {
        // A slot holding another program's dialog does not match ours and is left as it is.
        if (g_WidgetResources.DialogSlot(index) == g_apDialogs[size_t(index)].get())
            g_WidgetResources.SetDialogSlot(index, nullptr);
        // Frees the dialog only after its slot is cleared, so the registry is not left pointing at
        // freed memory.
        g_apDialogs[size_t(index)].reset();
    }
}

// The caller borrows the pointer; g_apDialogs keeps ownership, and after DestroyDialogs this is
// null again.
widgets::CDialog* PanelDialog() { return g_apDialogs[PANEL_DIALOG].get(); }

// The search has to be by kind as well as id: 772 is the take-off button and also a picture on the
// dashboard.
widgets::CTwoStateButton* PanelButton(int id) {
    widgets::CDialog* panel = PanelDialog();
    return panel ? panel->GetButton(id) : nullptr;
}

// A missing panel or button is passed over, and a button already in the wanted state is not
// touched. As no event follows, OnDialogEvent can call this while handling a click without being
// entered again.
void SetPanelButton(int id, bool checked) {
    if (widgets::CTwoStateButton* button = PanelButton(id); button && button->GetChecked() != checked)
        button->SetChecked(checked, false);
}

// False also stands for a button that does not exist, so it does not prove that one is there and
// unchecked.
bool IsPanelButtonChecked(int id) {
    const widgets::CTwoStateButton* button = PanelButton(id);
    return button && button->GetChecked();
}

// Changes only the buttons and starts no flight. The lamp goes dark here because LightEngineLamp
// lights it later, when the start sequence ends.
void ShowTakingOff() {
    SetPanelButton(ID_TAKE_OFF, true);
    SetPanelButton(ID_ENGINE_LAMP, false);
    SetPanelButton(ID_PARK, false);
}

// Restores the state the rows begin in, where park alone of these three carries CHECKED. The
// flight itself is parked separately, as OnDialogEvent does by calling Park after this.
void ShowParked() {
    SetPanelButton(ID_ENGINE_LAMP, false);
    SetPanelButton(ID_TAKE_OFF, false);
    SetPanelButton(ID_PARK, true);
}

// Leaves take-off and park as they are; the next ShowTakingOff or ShowParked puts the lamp out.
void LightEngineLamp() { SetPanelButton(ID_ENGINE_LAMP, true); }

