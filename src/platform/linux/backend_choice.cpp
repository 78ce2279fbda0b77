// Which window system the toy talks to: the Wayland backend where the compositor offers
// the layer shell its popups need, X11 (Xwayland included) everywhere else.
// ZEPHRA_BACKEND=x11|wayland overrides the choice.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "drivers.h"
#include "platform/framework.h"

namespace platform::driver {
namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const Driver& Choose() {
    const std::string_view asked = Variable("ZEPHRA_BACKEND");
    if (asked == "x11") return X11Driver();
    if (asked == "wayland") {
        if (WaylandCanShowPopups()) return WaylandDriver();
        std::fprintf(stderr, "%s: ZEPHRA_BACKEND=wayland, but no compositor with a layer shell answers; using X11.\n",
                     framework::DEVICE_WINDOW_TITLE);
        return X11Driver();
    }
    if (!asked.empty())
        std::fprintf(stderr, "%s: ZEPHRA_BACKEND=%.*s is neither x11 nor wayland; it is ignored.\n",
                     framework::DEVICE_WINDOW_TITLE, int(asked.size()), asked.data());
    // GNOME offers no layer shell: there the toy goes through Xwayland.
    if (!Variable("WAYLAND_DISPLAY").empty() && WaylandCanShowPopups()) return WaylandDriver();
    return X11Driver();
}

}  // namespace

const Driver& Chosen() {
    static const Driver& chosen = Choose();
    return chosen;
}

}  // namespace platform::driver
