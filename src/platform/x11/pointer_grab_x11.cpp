// The pointer grab that a drag holds: taken by the window that asks, kept through SDL's
// focus changes, and told to the window as CaptureLost whenever it goes, whoever ends it.
#include "window_x11.h"

namespace platform {

namespace x11 {

Window* g_captured = nullptr;

namespace {

unsigned long g_captureSerial = 0;  // events older than the grab do not end it
bool g_checkFocus = false;          // one of our windows lost the focus: see where it went

// Not owner events: the release comes to this window even over our other popup.
bool Grab(Window& window) {
    g_captureSerial = NextRequest(window.display);
    const unsigned events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    return XGrabPointer(window.display, window.xid, False, events, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
}

void LoseCapture() {
    Window* window = g_captured;
    if (!window) return;
    g_captured = nullptr;
    XUngrabPointer(window->display, CurrentTime);
    g_pending.push_back(Message{window, MessageType::CaptureLost});
}

// Whether a button's release waits in our queue: a quick click's release may be read
// before the program has handled its press.
bool ReleaseWaiting() {
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP) > 0;
}

}  // namespace

// The grab is gone when the server ends it (the window stops being viewable) or when the
// keyboard focus moves to a window of another program. Focus that follows the pointer
// (PointerRoot, as on a server without a window manager) moves with every drag.
void WatchCapture(const XEvent& event) {
    if (!g_captured) return;
    switch (event.type) {
    case LeaveNotify:
    case EnterNotify:
        if (event.xcrossing.mode == NotifyUngrab && event.xany.serial >= g_captureSerial) LoseCapture();
        break;
    case UnmapNotify:
        if (event.xunmap.window == g_captured->xid) LoseCapture();
        break;
    case FocusOut: g_checkFocus = true; break;
    default: break;
    }
}

// SDL lets go of the pointer whenever one of its windows gains or loses the focus, as when
// a click hands the keys to the panel. The grab is taken again, unless the buttons were
// let go in between: then the release either waits in our queue and ends the press as
// usual, or it went elsewhere.
void Regrab() {
    if (!g_captured) return;
    Display* display = g_captured->display;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    XQueryPointer(display, g_captured->xid, &root, &child, &rootX, &rootY, &x, &y, &buttons);
    if (buttons & (Button1Mask | Button2Mask | Button3Mask)) {
        if (!Grab(*g_captured)) LoseCapture();
    } else if (!ReleaseWaiting()) {
        LoseCapture();
    }
}

void CheckFocus() {
    if (!g_checkFocus) return;
    g_checkFocus = false;
    if (!g_captured) return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(g_captured->display, &focus, &revert);
    if (focus != None && focus != PointerRoot && !FindWindowByXid(focus)) LoseCapture();
}

void CaptureMouse(Window& window) {
    if (g_captured == &window) return;
    LoseCapture();
    if (Grab(window)) {
        g_captured = &window;
        return;
    }
    // No grab, no sure release: the drag ends now rather than never.
    g_pending.push_back(Message{&window, MessageType::CaptureLost});
}

void ReleaseMouse(Window& window) {
    if (g_captured != &window) return;
    LoseCapture();
    XFlush(window.display);
}

}  // namespace x11

}  // namespace platform
