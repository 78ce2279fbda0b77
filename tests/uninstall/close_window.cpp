// Asks a window to close the way a window manager's close box does (WM_DELETE_WINDOW),
// since the tests' Xvfb has no window manager. Usage: close_window WINDOW_ID
#include <X11/Xlib.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Display* pDisplay = XOpenDisplay(nullptr);
    if (pDisplay == nullptr)
        return 1;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(pDisplay, window, False, NoEventMask, &event);
    XCloseDisplay(pDisplay);
    return sent != 0 ? 0 : 1;
}
