/*
 * Opens the connection to the compositor and fills one Globals record with the protocol objects
 * the tools use. Connect installs the registry listener, and its first round trip runs Announce,
 * which binds the interfaces it knows; the bound output then reports its mode and scale, from
 * which OutputDone works out the layout size. The record is the user data of the registry and
 * output listeners, so it must stay at its address while events are dispatched. An interface the
 * compositor does not announce leaves its pointer null for the caller to test, while a failed
 * connection ends the program.
 */
#include "wayland_globals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace wltools {

namespace {

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto& globals = *static_cast<Globals*>(data);
    // An output may list several modes; only the one in use counts.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    globals.outputModeWidth = width;
    globals.outputModeHeight = height;
}

// Mode and scale arrive as separate events, so the size is worked out at the done event that
// closes the batch: a mode of 3840x2160 at scale 2 gives 1920x1080.
void OutputDone(void* data, wl_output*) {
    auto& globals = *static_cast<Globals*>(data);
    const int32_t scale = std::max(globals.outputScale, 1);
    globals.outputWidth = globals.outputModeWidth / scale;
    globals.outputHeight = globals.outputModeHeight / scale;
}

void OutputScale(void* data, wl_output*, int32_t factor) { static_cast<Globals*>(data)->outputScale = factor; }

const wl_output_listener OUTPUT_LISTENER = {
    .geometry = OutputGeometry, .mode = OutputMode, .done = OutputDone, .scale = OutputScale};

// A compositor may treat a client that leaves a ping unanswered as hung.
void WmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener WM_BASE_LISTENER = {.ping = WmBasePing};

// T has to be the proxy type that belongs to the interface, since the cast from void* checks
// nothing.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

void Announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
    if (is(wl_compositor_interface)) {
        // Binding a higher version than the one announced is a protocol error, hence the minimum
        // here and below.
        globals.compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface, std::min(version, 4u));
    } else if (is(wl_shm_interface)) {
        globals.shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
    } else if (is(wl_seat_interface) && !globals.seat) {
        // Version 5 brings the pointer's frame events.
        globals.seatVersion = std::min(version, 5u);
        globals.seat = Bind<wl_seat>(registry, name, wl_seat_interface, globals.seatVersion);
    } else if (is(wl_output_interface) && !globals.output) {
        globals.output = Bind<wl_output>(registry, name, wl_output_interface, std::min(version, 2u));
        wl_output_add_listener(globals.output, &OUTPUT_LISTENER, &globals);
    } else if (is(xdg_wm_base_interface)) {
        globals.wmBase = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(globals.wmBase, &WM_BASE_LISTENER, nullptr);
    } else if (is(zwlr_virtual_pointer_manager_v1_interface)) {
        globals.pointerManagerVersion = std::min(version, 2u);
        globals.pointerManager = Bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, zwlr_virtual_pointer_manager_v1_interface, globals.pointerManagerVersion);
    } else if (is(zwp_virtual_keyboard_manager_v1_interface)) {
        globals.keyboardManager =
            Bind<zwp_virtual_keyboard_manager_v1>(registry, name, zwp_virtual_keyboard_manager_v1_interface, 1);
    }
}

void Withdraw(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER = {Announce, Withdraw};

}  // namespace

void Connect(Globals& globals) {
    globals.display = wl_display_connect(nullptr);
    if (!globals.display) Die("no Wayland compositor to connect to (is WAYLAND_DISPLAY set?)");
    globals.registry = wl_display_get_registry(globals.display);
    wl_registry_add_listener(globals.registry, &REGISTRY_LISTENER, &globals);
    // The first round trip announces the globals, the second the output's mode and scale.
    if (wl_display_roundtrip(globals.display) < 0 || wl_display_roundtrip(globals.display) < 0)
        Die("the compositor closed the connection");
}

// Keeps the low 32 bits, so the value wraps after about 49.7 days: 12 s and 345678901 ns give
// 12345.
uint32_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void Die(const char* message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message);
    std::exit(1);
}

}  // namespace wltools
