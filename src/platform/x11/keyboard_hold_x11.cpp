// The keys after a click, under Xwayland. Its compositor's window manager gives the X focus
// only to the windows it manages, and puts it back at once when any other window takes it;
// an override-redirect popup gets the keys by a keyboard grab instead. The grab goes when
// the compositor makes another window the active one (sway's does so), and the server ends
// it itself when the popup stops being shown.
#include "window_x11.h"

namespace platform::x11 {

void HoldKeyboard(Window& window, Time time) {
    XGrabKeyboard(window.display, window.xid, True, GrabModeAsync, GrabModeAsync, time);
}

}  // namespace platform::x11
