#include "panel/panel_events.h"

#include "flight/flight_commands.h"
#include "flight/overlay.h"
#include "panel/links.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_state.h"
#include "platform/shell_open.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

namespace {

constexpr int TABS[4] = {ID_TAB_DASHBOARD, ID_TAB_ABOUT, ID_TAB_KEYS, ID_TAB_SETTINGS};

// A page change takes the keyboard from a control the new page does not show, so that
// the keys reach the keyboard table again.
void ShowPage(int page) {
    g_nPanelPage = page;
    widgets::CDialog* panel = PanelDialog();
    if (panel && panel->GetFocus() && !panel->GetFocus()->IsDrawnOnPage(page)) panel->ClearFocus();
}

// A lit tab shows its page and puts the other tabs out.
void ChooseTab(int tab) {
    if (!IsPanelButtonChecked(TABS[tab])) return;
    for (int other = 0; other < 4; ++other)
        if (other != tab) SetPanelButton(TABS[other], false);
    ShowPage(tab + 1);
}

}  // namespace

void ChooseCarSize(bool smaller) {
    // The button of the size in use is the one that cannot be pressed.
    SetPanelButton(ID_LARGER_CAR, smaller);
    SetPanelButton(ID_SMALLER_CAR, !smaller);
    SetCarScale(smaller ? CAR_SCALE_SMALLER : CAR_SCALE_LARGER);
}

void OnDialogEvent(unsigned, int controlId, widgets::CControl* control, void*) {
    if (!g_bShowPanel) return;
    switch (controlId) {
    case ID_TAB_DASHBOARD: ChooseTab(0); break;
    case ID_TAB_ABOUT: ChooseTab(1); break;
    case ID_TAB_KEYS: ChooseTab(2); break;
    case ID_TAB_SETTINGS: ChooseTab(3); break;
    case ID_TELL_A_FRIEND:
        SetPanelButton(ID_TELL_A_FRIEND, false);
        SetPanelButton(ID_TAB_DASHBOARD, false);
        ShowPage(PAGE_TELL_A_FRIEND);
        break;
    case ID_LINKS_PAGE:
        SetPanelButton(ID_LINKS_PAGE, false);
        for (int tab : TABS) SetPanelButton(tab, false);
        ShowPage(PAGE_LINKS);
        break;
    case ID_SEND:
        SetPanelButton(ID_SEND, false);
        ShowPage(widgets::PAGE_DASHBOARD);
        if (g_pPanelState) g_pPanelState->SendMail();
        break;
    case ID_SITE:
    case ID_SITE_ON_LINKS_PAGE:
        SetPanelButton(controlId, false);
        platform::OpenAddress(SITE_ADDRESS);
        break;
    case ID_PARTNER:
        SetPanelButton(ID_PARTNER, false);
        platform::OpenAddress(PARTNER_ADDRESS);
        break;
    case ID_CLOSE: g_bQuit = 1; break;
    // The lamp shows only what the flight sets: a click's change is undone at once.
    case ID_ENGINE_LAMP: SetPanelButton(ID_ENGINE_LAMP, !IsPanelButtonChecked(ID_ENGINE_LAMP)); break;
    case ID_PARK:
        ShowParked();
        Park();
        break;
    case ID_TAKE_OFF:
        SetPanelButton(ID_PARK, false);
        StartFlight();
        break;
    case ID_LARGER_CAR: ChooseCarSize(false); break;
    case ID_SMALLER_CAR: ChooseCarSize(true); break;
    case ID_VOLUME:
        if (control && control->GetType() == widgets::CONTROL_SLIDER)
            g_nVolume = static_cast<widgets::CSlider*>(control)->GetValue();
        break;
    case ID_MUTE: g_bSoundButtonChecked = IsPanelButtonChecked(ID_MUTE) ? 1 : 0; break;
    default:
        if (IsEditorControlId(controlId)) OnEditorEvent(controlId, control);
        break;
    }
}
