// The tray's popup menu as a Win32 menu, apart from the taskbar's icon, so that it can be
// built and read without a taskbar.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/tray.h"

namespace platform::tray {

// The menu of the state's entries; each item's id is its entry's position counted from 1,
// so that 0 is no choice. The panel's entry, the icon's own click, is the default.
HMENU CreateTrayMenu(const MenuState& state);

// What choosing the item of that id in the state's menu does.
std::optional<Command> CommandOfMenuItem(const MenuState& state, UINT id);

}  // namespace platform::tray
