#include "platform/numlock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

#include "platform/instance_lock.h"

namespace platform::x11 {
namespace {

constexpr const char* SWITCHED_ON_STATE = "numlock-switched-on\n";

// A connection of our own, so that the keyboard state does not depend on any window.
Display* KeyboardDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool IsNumLockOn(Display* display) {
    if (!display) return false;
    unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    XkbStateRec state{};
    if (mask == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & mask) != 0;
}

// A keymap whose Num Lock key is missing or locks no modifier has no Num Lock to switch.
bool HasNumLock(Display* display) {
    return display && XKeysymToKeycode(display, XK_Num_Lock) != 0 && XkbKeysymToModifiers(display, XK_Num_Lock) != 0;
}

void PressNumLock(Display* display) {
    if (!display) return;
    KeyCode code = XKeysymToKeycode(display, XK_Num_Lock);
    if (code == 0) return;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

bool g_bSwitchedOn = false;

bool SwitchedOn() { return g_bSwitchedOn || ReadInstanceState() == SWITCHED_ON_STATE; }

void RestoreOn(Display* display) {
    if (!SwitchedOn()) return;
    if (IsNumLockOn(display)) PressNumLock(display);
    g_bSwitchedOn = false;
    WriteInstanceState("");
}

}  // namespace

bool IsNumLockOn() { return IsNumLockOn(KeyboardDisplay()); }

void PressNumLock() { PressNumLock(KeyboardDisplay()); }

void SwitchNumLockOn() {
    Display* display = KeyboardDisplay();
    if (!HasNumLock(display) || IsNumLockOn(display)) return;
    // Written first: a kill right after the press must still leave the note behind.
    WriteInstanceState(SWITCHED_ON_STATE);
    PressNumLock(display);
    // A server may take the press and keep the state someone else gives it, as Xwayland
    // keeps its compositor's: what did not go on is not ours to switch off.
    if (!IsNumLockOn(display)) {
        WriteInstanceState("");
        return;
    }
    g_bSwitchedOn = true;
}

void RestoreNumLock() { RestoreOn(KeyboardDisplay()); }

void RestoreNumLockOnNewConnection() {
    if (!SwitchedOn()) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;  // the server is gone, and its keyboard state with it
    RestoreOn(display);
    XCloseDisplay(display);
}

}  // namespace platform::x11
