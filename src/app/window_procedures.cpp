/*
 * Routes the messages of the two popups to painting, flight commands, key flags and the panel's
 * dialog. Keys are handled in the panel's procedure alone, which is why a button press on either
 * popup first moves the focus there. The selected dialog sees the panel's messages before the
 * switch does and can end their handling. OnKeyDown runs a key's one-time action and then raises
 * its held flag, which OnKeyUp lowers again.
 */
#include "app/window_procedures.h"

#include <cmath>

#include "animation/editor.h"
#include "app/device_resources.h"
#include "app/panel_dialog.h"
#include "flight/flight_commands.h"
#include "flight/idle_car.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_state.h"
#include "shared/camera.h"
#include "shared/shell_state.h"

namespace {

namespace key = platform::key;

// Opens the animation editor while the car is on the ground.
constexpr unsigned EDITOR_KEY = key::F1 + 8;  // F9

// Press and release both look the flag up here, so a key lowers the same flag it raised. Null
// means the key has no held state.
int* KeyFlag(unsigned code) {
    switch (code) {
    case key::Space: case key::Numpad5: case key::Add: return &g_bKeyAccelerate;
    case 'B': case key::Numpad0: case key::Subtract: return &g_bKeyBrake;
    case key::Left: case key::Numpad4: return &g_bKeyLeft;
    case key::Right: case key::Numpad6: return &g_bKeyRight;
    case key::Up: case key::Numpad8: return &g_bKeyUp;
    case key::Down: case key::Numpad2: return &g_bKeyDown;
    case key::Numpad7: return &g_bKeyUpLeft;
    case key::Numpad9: return &g_bKeyUpRight;
    case key::Numpad1: return &g_bKeyDownLeft;
    case key::Numpad3: return &g_bKeyDownRight;
    case 'F': return &g_bFineAdjust;
    default: return nullptr;
    }
}

// The alpha has to lie within 0 to 255, as the conversion to a byte does not clamp; its fraction
// is cut off. It is applied even when there is no picture to paint yet.
void Paint(platform::Window& window, OverlaySurfaces& surfaces, float alpha) {
    platform::SetWindowAlpha(window, uint8_t(alpha));
    if (!surfaces.systemSurface) return;
    const platform::Surface& picture = *surfaces.systemSurface;
    platform::PaintWindow(window, picture.Pixels(), picture.Desc().width, picture.Desc().height, picture.Pitch(),
                          &surfaces.changed);
    // The changed area has been handed over, so the next paint starts from an empty one.
    surfaces.changed = {};
}

// A double click counts as a press too, so it also moves the focus.
bool IsButtonDown(platform::MessageType type) {
    using platform::MessageType;
    switch (type) {
    case MessageType::LeftButtonDown: case MessageType::LeftButtonDoubleClick:
    case MessageType::RightButtonDown: case MessageType::RightButtonDoubleClick:
    case MessageType::MiddleButtonDown: case MessageType::MiddleButtonDoubleClick: return true;
    default: return false;
    }
}

bool IsKeyboardMessage(platform::MessageType type) {
    using platform::MessageType;
    return type == MessageType::KeyDown || type == MessageType::KeyUp || type == MessageType::TextInput;
}

// A hidden panel shows no field to type into: its dialog keeps the focus for when it shows
// again, but the keys go to the keyboard table.
bool DialogTakes(const platform::Message& message) { return g_bShowPanel || !IsKeyboardMessage(message.type); }

// The panel never takes the keys by itself; a click on either popup hands them to it.
void FocusPanelOnClick(const platform::Message& message) {
    if (IsButtonDown(message.type) && g_pPanelWindow) platform::SetKeyboardFocus(*g_pPanelWindow);
}

// The panel's controls lie in its logical pixels, the popup is the pixel scale times larger.
platform::Message InPanelPixels(const platform::Message& message) {
    // Works on a copy, so the window's default procedure still gets the popup's own pixels.
    // Rounding down keeps points left of or above the panel outside it: at scale 1.5, x = -1
    // becomes -1, where cutting off the fraction would give 0.
    platform::Message logical = message;
    logical.x = int(std::floor(float(message.x) / g_fPanelPixelScale));
    logical.y = int(std::floor(float(message.y) / g_fPanelPixelScale));
    return logical;
}

}  // namespace

void OnKeyDown(unsigned code) {
    switch (code) {
    // In the editor Esc only leaves it, so that a press meant to close a list or a field
    // never throws the unsaved poses away with the toy.
    case key::Escape:
        if (g_nAppMode == MODE_EDIT)
            LeaveEditor();
        else
            RequestQuit();
        break;
    case key::Tab:
        if (g_nPanelPage == PAGE_TELL_A_FRIEND && g_pPanelState) g_pPanelState->FocusNextMailField();
        break;
    case key::Space: case key::Numpad5: case key::Add:
    case key::Up: case key::Numpad8:
        // Only a parked car takes off here; in other modes these keys just set their flag below.
        // The flag is also set on take-off, so a key still held already steers or accelerates.
        if (g_nAppMode == MODE_IDLE) {
            ShowTakingOff();
            StartFlight();
        }
        break;
    case key::F11: g_bScreenshot = 1; break;
    case EDITOR_KEY:
        // Not during flight, since the editor needs the car on the ground.
        if (g_nAppMode != MODE_FLIGHT) EnterEditor();
        break;
    case 'L': g_nFlightPhase = PHASE_FLYING_PICK; break;
    case '1': case 'E':
        ShowParked();
        Park();
        break;
    case '2':
        ShowTakingOff();
        StartFlight();
        break;
    default: break;
    }
    // Reached after every case, because the breaks above leave only the switch.
    if (int* flag = KeyFlag(code)) *flag = 1;
}

void OnKeyUp(unsigned code) {
    if (int* flag = KeyFlag(code)) *flag = 0;
}

void OnCarLeftButtonDown() {
    if (g_nClickState == 0) {
        g_nClickState = 1;
        g_fClickTimer = 0.0f;
    } else if (g_nClickState == 1 && g_fClickTimer < 0.4f) {
        g_nClickState = 2;
    }
}

long CarWindowProcedure(platform::Window& window, const platform::Message& message) {
    using platform::MessageType;
    FocusPanelOnClick(message);
    switch (message.type) {
    case MessageType::Paint: Paint(window, g_carSurfaces, g_fCarWindowAlpha); break;
    case MessageType::LeftButtonDown: OnCarLeftButtonDown(); break;
    case MessageType::RightButtonDown: case MessageType::RightButtonDoubleClick: g_bShowPanel = !g_bShowPanel; break;
    case MessageType::MiddleButtonDown: case MessageType::MiddleButtonDoubleClick: g_bMiddleDrag = 1; break;
    // Losing the mouse capture ends the drag like a release, so it cannot stay on when the
    // button-up goes elsewhere.
    case MessageType::MiddleButtonUp: case MessageType::CaptureLost: g_bMiddleDrag = 0; break;
    case MessageType::Close: RequestQuit(); break;
    default: break;
    }
    // Runs for messages the switch has handled as well, so the trackball can follow the same
    // presses.
    TrackballMessage(window, message);
    return platform::DefaultWindowProcedure(window, message);
}

long PanelWindowProcedure(platform::Window& window, const platform::Message& message) {
    using platform::MessageType;
    FocusPanelOnClick(message);
    // DialogTakes is asked before MsgProc, so a hidden panel's dialog never sees the keys. A
    // message the dialog uses stops here: a letter typed into a field does not also reach
    // OnKeyDown and steer the car.
    if (widgets::CDialog* dialog = SelectedDialog();
        dialog && DialogTakes(message) && dialog->MsgProc(InPanelPixels(message), PanelDialogContext()))
        return 0;
    switch (message.type) {
    case MessageType::Paint: Paint(window, PanelSurfaces(nullptr), g_fPanelWindowAlpha); break;
    case MessageType::Close: RequestQuit(); break;
    case MessageType::KeyDown: OnKeyDown(message.key); break;
    case MessageType::KeyUp: OnKeyUp(message.key); break;
    case MessageType::RightButtonDown: case MessageType::RightButtonDoubleClick: g_bShowPanel = !g_bShowPanel; break;
    default: break;
    }
    return platform::DefaultWindowProcedure(window, message);
}
