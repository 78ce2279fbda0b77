// The keys after a click, under Xwayland. Its compositor's window manager gives the X focus
// only to the windows it manages, and takes it back from any other that sets it: an
// override-redirect popup gets the keys by a keyboard grab instead. The grab is let go
// when the compositor makes another window the active one, so that the keys follow the
// user's next click there; the server ends it itself when the popup stops being shown.
#include <X11/Xatom.h>

#include "window_x11.h"

namespace platform::x11 {

namespace {

Window* g_keyHolder = nullptr;

void WatchActiveWindow(Display* display) {
    static bool watching = false;
    if (watching) return;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    XSelectInput(display, DefaultRootWindow(display), attributes.your_event_mask | PropertyChangeMask);
    watching = true;
}

::Window ActiveWindow(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), GetAtom(display, "_NET_ACTIVE_WINDOW"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        active = ::Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return active;
}

}  // namespace

void HoldKeyboard(Window& window, Time time) {
    WatchActiveWindow(window.display);
    if (XGrabKeyboard(window.display, window.xid, True, GrabModeAsync, GrabModeAsync, time) == GrabSuccess)
        g_keyHolder = &window;
}

void WatchKeyboardHold(const XEvent& event) {
    if (!g_keyHolder || event.type != PropertyNotify || event.xproperty.window != DefaultRootWindow(event.xany.display) ||
        event.xproperty.atom != GetAtom(event.xany.display, "_NET_ACTIVE_WINDOW"))
        return;
    const ::Window active = ActiveWindow(event.xany.display);
    if (active == None || FindWindowByXid(active)) return;
    XUngrabKeyboard(g_keyHolder->display, CurrentTime);
    g_keyHolder = nullptr;
}

}  // namespace platform::x11
