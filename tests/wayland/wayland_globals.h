// The connection to the compositor and the globals the test tools bind: one plain record
// filled by Connect, each tool checking for what it needs.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wltools {

struct Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seatVersion = 0;
    wl_output* output = nullptr;  // the first one announced
    xdg_wm_base* wmBase = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
    uint32_t pointerManagerVersion = 0;
    zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
    // The first output's size in the compositor's layout (its mode over its scale).
    int32_t outputWidth = 0, outputHeight = 0;
    int32_t outputModeWidth = 0, outputModeHeight = 0, outputScale = 1;
};

// Connects to $WAYLAND_DISPLAY and binds the globals above, waiting for the output's
// size; ends the program with a message when there is no compositor.
void Connect(Globals& globals);

// A millisecond clock shared by every request of a device, as the protocols ask.
uint32_t NowMilliseconds();

// Prints "PROGRAM: MESSAGE" on standard error and ends the program with status 1.
[[noreturn]] void Die(const char* message);

}  // namespace wltools
