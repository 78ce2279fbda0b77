// Window manager hints of the popups: no focus taken, the program's class, no shadow, on
// every workspace, and their place in the stacking order.
#include "window_x11.h"

#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

void SetCardinals(Display* display, ::Window xid, const char* property, const long* values, int count) {
    XChangeProperty(display, xid, GetAtom(display, property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

// Compositors cast a rectangular shadow under every window they do not know better; a
// popup whose picture is the car must cast none. picom reads _COMPTON_SHADOW on the
// outermost window and, in its usual configuration, skips windows that draw their own
// frame (_GTK_FRAME_EXTENTS); xcompmgr casts none under windows with an alpha channel.
void SetNoShadow(Display* display, ::Window xid) {
    const long none = 0;
    SetCardinals(display, xid, "_COMPTON_SHADOW", &none, 1);
}

// A desktop toy belongs on every workspace. Set before mapping, the window manager takes
// these as the window's first states.
void SetSticky(Window& window) {
    Atom sticky = GetAtom(window.display, "_NET_WM_STATE_STICKY");
    XChangeProperty(window.display, window.xid, GetAtom(window.display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&sticky), 1);
    const long everyDesktop = 0xFFFFFFFF;
    SetCardinals(window.display, window.xid, "_NET_WM_DESKTOP", &everyDesktop, 1);
}

}  // namespace

// A window that never takes the keyboard is, in the window manager's terms, one that has
// no input and no WM_TAKE_FOCUS protocol, so that a click on it leaves the focus alone.
void SetFocusProtocols(Window& window, bool takesFocus) {
    if (takesFocus) return;
    Atom protocols[] = {GetAtom(window.display, "WM_DELETE_WINDOW"), GetAtom(window.display, "_NET_WM_PING")};
    XSetWMProtocols(window.display, window.xid, protocols, 2);
}

void SetInputHint(Window& window, bool input) {
    XWMHints* hints = XGetWMHints(window.display, window.xid);
    XWMHints fresh{};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= InputHint;
    target->input = input ? True : False;
    XSetWMHints(window.display, window.xid, target);
    if (hints) XFree(hints);
}

// Desktops match a window to its menu entry (the entry's StartupWMClass) by the class,
// which is the program's for every popup; the titles tell the popups apart.
void SetProgramClass(Window& window) {
    char name[] = "zephra", className[] = "Zephra";
    XClassHint hint;
    hint.res_name = name;
    hint.res_class = className;
    XSetClassHint(window.display, window.xid, &hint);
}

// A user time of zero tells the window manager not to give the window the focus on mapping.
void SetZeroUserTime(Window& window) {
    Atom userTime = XInternAtom(window.display, "_NET_WM_USER_TIME", False);
    long zero = 0;
    XChangeProperty(window.display, window.xid, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&zero), 1);
}

void SetShadowHints(Window& window) {
    const long noFrame[4] = {0, 0, 0, 0};
    SetCardinals(window.display, window.xid, "_GTK_FRAME_EXTENTS", noFrame, 4);
    SetNoShadow(window.display, window.xid);
}

// A Wayland compositor places every window it manages itself, and puts it back at its own
// place at each move: the popups, which follow the car, are left to the program. The
// window manager then gives them no focus; a click hands the keys to the panel anyway
// (SetKeyboardFocus). Only before the window is first shown.
void SetPlacedByProgram(Window& window) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(window.display, window.xid, CWOverrideRedirect, &attributes);
}

// A window manager that puts the popup into a frame makes the frame the outermost window.
void SetFrameNoShadow(Window& window) {
    ::Window xid = window.xid, root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(window.display, xid, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        xid = parent;
    }
    if (xid != window.xid) SetNoShadow(window.display, xid);
}

void ShowWithoutActivating(Window& window) {
    SetSticky(window);
    // Without a window manager SDL hands the focus to every window it maps; give it back.
    ::Window focus = 0;
    int revert = RevertToPointerRoot;
    XGetInputFocus(window.display, &focus, &revert);
    SDL_ShowWindow(window.sdl);
    ::Window now = 0;
    int nowRevert = 0;
    XGetInputFocus(window.display, &now, &nowRevert);
    if (now != focus) XSetInputFocus(window.display, focus, revert, CurrentTime);
    window.shown = true;
}

void ApplyOrder(Window& window) {
    if (window.order == ZOrder::Topmost) SDL_SetWindowAlwaysOnTop(window.sdl, SDL_TRUE);
    if (window.order == ZOrder::NotTopmost) SDL_SetWindowAlwaysOnTop(window.sdl, SDL_FALSE);
    XRaiseWindow(window.display, window.xid);
    window.orderApplied = true;
}

}  // namespace platform::x11
