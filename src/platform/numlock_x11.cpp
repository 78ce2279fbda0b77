#include "platform/numlock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace platform {
namespace {

// A connection of our own, so that the keyboard state does not depend on any window.
Display* KeyboardDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

bool IsNumLockOn() {
    Display* display = KeyboardDisplay();
    if (!display) return false;
    unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    XkbStateRec state{};
    if (mask == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & mask) != 0;
}

void PressNumLock() {
    Display* display = KeyboardDisplay();
    if (!display) return;
    KeyCode code = XKeysymToKeycode(display, XK_Num_Lock);
    if (code == 0) return;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

}  // namespace platform
