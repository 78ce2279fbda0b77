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

// Only the tab of the page shown is lit, so that every other tab takes a click (a lit
// tab is latched). A page change takes the keyboard from a control the new page does not
// show, so that the keys reach the keyboard table again.
void ShowPage(int page) {
    g_nPanelPage = page;
    LightTabOfShownPage();
    ShowPageLabels();
    if (g_pPanelState) g_pPanelState->ShowRecipientMissing(false);
    widgets::CDialog* panel = PanelDialog();
    if (panel && panel->GetFocus() && !panel->GetFocus()->IsDrawnOnPage(page)) panel->ClearFocus();
}

void ChooseTab(int tab) {
    if (IsPanelButtonChecked(TABS[tab])) ShowPage(tab + 1);
}

// The sound reads the button's state each frame and the user data keeps it.
void OnSoundButton() { g_bSoundButtonChecked = IsPanelButtonChecked(ID_MUTE) ? 1 : 0; }

}  // namespace

void SetSoundButton(bool checked) {
    SetPanelButton(ID_MUTE, checked);
    OnSoundButton();
}

void ChooseHideUnderFullScreen(bool hide) {
    SetPanelButton(ID_HIDE_UNDER_FULL_SCREEN, hide);
    g_bHideUnderFullScreen = hide ? 1 : 0;
}

void LightTabOfShownPage() {
    for (int tab = 0; tab < 4; ++tab) SetPanelButton(TABS[tab], g_nPanelPage == tab + 1);
}

void ShowPageLabels() {
    // A text shows on every page: the settings page's own words are hidden on the others.
    widgets::CDialog* panel = PanelDialog();
    widgets::CStatic* label = panel ? panel->GetStatic(ID_HIDE_UNDER_FULL_SCREEN_LABEL) : nullptr;
    const bool shown = g_nPanelPage == SETTINGS_PAGE;
    if (label && label->GetVisible() != shown) label->SetVisible(shown);
}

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
        ShowPage(PAGE_TELL_A_FRIEND);
        break;
    case ID_LINKS_PAGE:
        SetPanelButton(ID_LINKS_PAGE, false);
        ShowPage(PAGE_LINKS);
        break;
    case ID_SEND:
        SetPanelButton(ID_SEND, false);
        if (!g_pPanelState) break;
        // A request to nobody would only open an error page: the page says what is missing.
        if (!g_pPanelState->HasRecipient()) {
            g_pPanelState->ShowRecipientMissing(true);
            break;
        }
        ShowPage(widgets::PAGE_DASHBOARD);
        g_pPanelState->SendMail();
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
    case ID_CLOSE:
        // The user may choose to stay.
        SetPanelButton(ID_CLOSE, false);
        RequestQuit();
        break;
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
    case ID_MUTE: OnSoundButton(); break;
    case ID_HIDE_UNDER_FULL_SCREEN:
        g_bHideUnderFullScreen = IsPanelButtonChecked(ID_HIDE_UNDER_FULL_SCREEN) ? 1 : 0;
        break;
    default:
        if (IsEditorControlId(controlId)) OnEditorEvent(controlId, control);
        break;
    }
}
