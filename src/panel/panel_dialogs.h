// The six dialogs of the panel popup and the control panel's own controls: the skin each
// dialog gets, the panel's rows in creation order (also drawing and hit-test order), the
// dialog the shell feeds and draws, and the flight buttons as the keys and the flight set
// them.
#pragma once

#include <array>
#include <memory>

#include "animation/editor.h"  // the editor's dialogs and their pages
#include "widgets/dialog.h"

constexpr int DIALOG_COUNT = 6;
constexpr int PANEL_DIALOG = 4;  // the control panel; 0 and 1 are the editor's, 2, 3 and 5 empty

// Panel pages: 1 the dashboard, 2, 3, 4 the tabs' pages, 5 tell-a-friend, 7 the links page;
// 6 holds the strips shared by the pages other than the dashboard; 12 and 13 the editor's.
constexpr int PAGE_TELL_A_FRIEND = 5;
constexpr int PAGE_LINKS = 7;

// The panel's buttons by id.
constexpr int ID_CLOSE = 100;
constexpr int ID_MUTE = 653;
constexpr int ID_TELL_A_FRIEND = 719;
constexpr int ID_TAB_DASHBOARD = 731, ID_TAB_ABOUT = 732, ID_TAB_KEYS = 733, ID_TAB_SETTINGS = 734;
constexpr int ID_LINKS_PAGE = 764;
constexpr int ID_SITE = 765, ID_SITE_ON_LINKS_PAGE = 769, ID_PARTNER = 768;
constexpr int ID_SEND = 762;
constexpr int ID_ENGINE_LAMP = 770, ID_PARK = 771, ID_TAKE_OFF = 772;
constexpr int ID_LARGER_CAR = 774, ID_SMALLER_CAR = 775;
constexpr int ID_VOLUME = 107;
constexpr int ID_HIDE_UNDER_FULL_SCREEN = 790, ID_HIDE_UNDER_FULL_SCREEN_LABEL = 791;
constexpr int SETTINGS_PAGE = 4;  // the settings tab's page
// The gauges by id (771 is also the park button's, of another kind).
constexpr int ID_ALTIMETER_SHORT = 741, ID_ALTIMETER_LONG = 742, ID_COMPASS = 745, ID_SPEED = 747,
              ID_ALTITUDE = 771;

// Created by CreateDialogs, destroyed by DestroyDialogs.
inline std::array<std::unique_ptr<widgets::CDialog>, DIALOG_COUNT> g_apDialogs;

// Attaches the six dialogs to the widget registry with the skin and the event handler,
// puts them in its dialog slots 0 to 5 (which g_nInputDialog selects from), and creates
// the control panel's controls, all but the tell-a-friend page's. A slot that a program
// around the toy filled before start-up keeps its own dialog.
void CreateDialogs();
void DestroyDialogs();

// The control panel; null before CreateDialogs.
widgets::CDialog* PanelDialog();

// A panel button of kind 2 (ids repeat across kinds); null when there is none.
widgets::CTwoStateButton* PanelButton(int id);
// Sets a panel button's checked state silently: no event follows.
void SetPanelButton(int id, bool checked);
bool IsPanelButtonChecked(int id);

// Take-off as the keys show it: 772 lit, the engine lamp and park dark.
void ShowTakingOff();
// Parked: park lit, the engine lamp and take-off dark.
void ShowParked();
// The start sequence's end: the engine runs.
void LightEngineLamp();
