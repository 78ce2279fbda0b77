// The program's key codes from xkbcommon's key symbols.
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

// 0 for a key the program has no code for. The keypad's keys give their digits whether
// Num Lock is on or not (KP_Up as KP_8), so that they steer without switching Num Lock.
unsigned VirtualKeyOf(xkb_keysym_t symbol);

}  // namespace platform::wayland
