/*
 * Turns choices made in the tray icon's menu into changes of the shared shell state, and mirrors
 * that state back into the menu. StartTray comes first: it reads the login setting and offers the
 * icon with a first menu state. ServeTray then takes waiting commands until none is left, CarryOut
 * applies each, and ToyState gathers a fresh menu state from the globals.
 */
#include "app/tray_menu.h"

#include "flight/flight_commands.h"
#include "flight/overlay.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_events.h"
#include "platform/autostart.h"
#include "platform/framework.h"
#include "platform/image.h"
#include "platform/tray.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

namespace {

namespace tray = platform::tray;

// Asked once and then known: only the menu changes it.
bool g_bStartAtLogin = false;

// The icon's sizes that trays draw, from 16 pixels on small panels to 64 on large ones.
std::vector<tray::IconPicture> IconPictures() {
    std::vector<tray::IconPicture> pictures;
    for (const char* name : {"icons/zephra-16.png", "icons/zephra-24.png", "icons/zephra-32.png",
                             "icons/zephra-48.png", "icons/zephra-64.png"}) {
        // A size whose file is not found or does not decode is left out, so the list can be
        // shorter than the names, even empty.
        const auto path = platform::framework::FindMediaFile(name);
        if (!path) continue;
        if (auto image = platform::LoadPng(*path))
            pictures.push_back({image->width, image->height, std::move(image->rgba)});
    }
    return pictures;
}

tray::MenuState ToyState() {
    tray::MenuState state;
    state.panelShown = g_bShowPanel != 0;
    state.flying = g_nAppMode == MODE_FLIGHT;
    // The editor holds the car on the ground.
    state.canTakeOff = g_nAppMode != MODE_EDIT;
    // The button counts as checked while the sound is off, hence the inverted test here and in
    // ToggleSound.
    state.soundOn = g_bSoundButtonChecked == 0;
    state.startAtLogin = g_bStartAtLogin;
    return state;
}

void TakeOffOrPark() {
    if (g_nAppMode == MODE_FLIGHT) {
        ShowParked();
        Park();
    } else if (g_nAppMode != MODE_EDIT) {
        ShowTakingOff();
        StartFlight();
    }
}

void CarryOut(tray::Command command) {
    switch (command) {
    case tray::Command::TogglePanel: g_bShowPanel = !g_bShowPanel; break;
    case tray::Command::TakeOffOrPark: TakeOffOrPark(); break;
    case tray::Command::ToggleSound: SetSoundButton(g_bSoundButtonChecked == 0); break;
    case tray::Command::LargerCar: ChooseCarSize(false); break;
    case tray::Command::SmallerCar: ChooseCarSize(true); break;
    case tray::Command::ToggleStartAtLogin:
        // The setting is read back after the change, so the menu shows what the system reports
        // even if the change did not take.
        platform::SetStartAtLogin(!g_bStartAtLogin);
        g_bStartAtLogin = platform::IsStartingAtLogin();
        break;
    case tray::Command::Quit: g_bQuit = 1; break;
    }
}

}  // namespace

void StartTray() {
    g_bStartAtLogin = platform::IsStartingAtLogin();
    const tray::Item item{"zephra", "Zephra", "A flying car over the desktop", "zephra", IconPictures()};
    tray::Start(item, ToyState());
}

bool ServeTray() {
    bool carriedOut = false;
    while (const auto command = tray::NextCommand()) {
        CarryOut(*command);
        carriedOut = true;
    }
    // Sent even when no command came, since keys and the panel change the same globals.
    tray::SetMenuState(ToyState());
    return carriedOut;
}

void StopTray() { tray::Stop(); }
