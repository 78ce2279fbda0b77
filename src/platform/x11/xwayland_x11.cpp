// Whether the X server is Xwayland, a Wayland compositor's X server, and what the toy
// cannot do there.
//
// The server says so itself: Xwayland names every output it reports through RandR
// "XWAYLAND" and a number, whatever the compositor. An environment variable would not
// do: WAYLAND_DISPLAY is inherited by X servers started inside a Wayland session (a
// nested Xvfb, an Xephyr) and missing where a user sets DISPLAY by hand.
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstring>

#include "window_x11.h"

namespace platform::x11 {

namespace {

constexpr char OUTPUT_PREFIX[] = "XWAYLAND";

bool HasXwaylandOutput(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        found = output->name && std::strncmp(output->name, OUTPUT_PREFIX, sizeof OUTPUT_PREFIX - 1) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace

bool ThroughXwayland(Display* display) {
    static const bool xwayland = [display] {
        const bool found = HasXwaylandOutput(display);
        // The compositor keeps the pointer and the keyboard to itself over its own
        // windows; the user hears once what that costs, rather than finding out in flight.
        if (found)
            std::fputs(
                "zephra: running through Xwayland: steering follows the pointer only over the toy's "
                "windows; the cursor does not wrap at the screen's edges; Num Lock may not switch on\n",
                stderr);
        return found;
    }();
    return xwayland;
}

}  // namespace platform::x11
