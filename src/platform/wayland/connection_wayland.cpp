// The connection to the compositor: the globals it offers, reading and waiting for its
// events beside the toy's other wait sources, and the end of a program that lost it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "drivers.h"
#include "platform/framework.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wait_sources.h"
#include "wayland_backend.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Globals& g = *static_cast<Globals*>(data);
    const std::string_view is = interface;
    if (is == wl_compositor_interface.name)
        g.compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    else if (is == wl_shm_interface.name)
        g.shm = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    else if (is == wl_seat_interface.name && !g.seat)
        BindSeat(name, version);
    else if (is == wl_data_device_manager_interface.name)
        g.dataDeviceManager =
            Bind<wl_data_device_manager>(registry, name, wl_data_device_manager_interface, version, 3);
    else if (is == zwlr_layer_shell_v1_interface.name)
        g.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 4);
    else if (is == zwp_relative_pointer_manager_v1_interface.name)
        g.relativePointers = Bind<zwp_relative_pointer_manager_v1>(
            registry, name, zwp_relative_pointer_manager_v1_interface, version, 1);
    else if (is == zwp_pointer_constraints_v1_interface.name)
        g.pointerConstraints =
            Bind<zwp_pointer_constraints_v1>(registry, name, zwp_pointer_constraints_v1_interface, version, 1);
    else if (is == wp_viewporter_interface.name)
        g.viewporter = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    else if (is == zxdg_output_manager_v1_interface.name) {
        g.xdgOutputs = Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
        WatchXdgOutputs();
    } else if (is == wl_output_interface.name)
        AddOutput(name, version);
}

void GlobalRemoved(void*, wl_registry*, uint32_t name) { RemoveOutput(name); }

const wl_registry_listener REGISTRY{Global, GlobalRemoved};

Globals g_globals;
bool g_closed = false;  // the compositor offers no layer shell: the toy does not use it

bool Open() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    Globals& globals = g_globals;
    globals.display = display;
    globals.registry = wl_display_get_registry(display);
    wl_registry_add_listener(globals.registry, &REGISTRY, &globals);
    // The globals, then what the first answers bound (the outputs' modes, the seat's
    // devices, the keymap).
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        wl_display_disconnect(display);
        globals = Globals{};
        return false;
    }
    return true;
}

void Check(int result) {
    if (result < 0) CompositorLost();
}

}  // namespace

Globals* Connection() {
    static const bool open = Open();
    return open && !g_closed ? &g_globals : nullptr;
}

// The registry's answers come while Connection() is still opening it.
Globals& G() { return g_globals; }

uint64_t NowMilliseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CompositorLost() {
    const int error = wl_display_get_error(G().display);
    std::fprintf(stderr, "%s: The Wayland compositor went away (%s).\n", framework::DEVICE_WINDOW_TITLE,
                 error ? std::strerror(error) : "the connection ended");
    // Nothing of this run can be shown or ended cleanly without it.
    std::fflush(stderr);
    _exit(framework::EXIT_NO_DISPLAY);
}

void DispatchArrived() { WaitForEvents(0); }

void WaitForEvents(double seconds) {
    wl_display* display = G().display;
    Check(wl_display_dispatch_pending(display));
    while (wl_display_prepare_read(display) != 0) Check(wl_display_dispatch_pending(display));
    // What the toy sent must reach the compositor before the wait, or it waits for nothing.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        CompositorLost();
    }
    std::vector<pollfd> fds{{wl_display_get_fd(display), POLLIN, 0}};
    const WaitSourceList others = WaitSources();
    for (int i = 0; i < others.count; ++i) fds.push_back({others.fds[i], POLLIN, 0});
    const int timeout = seconds <= 0 ? 0 : std::max(1, int(seconds * 1000.0 + 0.5));
    const int ready = poll(fds.data(), nfds_t(fds.size()), timeout);
    if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) && !(fds[0].revents & POLLIN)) {
        wl_display_cancel_read(display);
        CompositorLost();
    }
    if (ready > 0 && (fds[0].revents & POLLIN))
        Check(wl_display_read_events(display));
    else
        wl_display_cancel_read(display);
    Check(wl_display_dispatch_pending(display));
}

}  // namespace platform::wayland

namespace platform::driver {

bool WaylandCanShowPopups() {
    const wayland::Globals* globals = wayland::Connection();
    if (!globals) return false;
    if (globals->layerShell && globals->compositor && globals->shm) return true;
    // The toy goes through Xwayland there: a connection nobody reads would only fill up.
    wl_display_disconnect(globals->display);
    wayland::g_closed = true;
    return false;
}

}  // namespace platform::driver
