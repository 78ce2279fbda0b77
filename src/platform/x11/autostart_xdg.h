// Linux keeps the start at login as an XDG autostart entry in the user's configuration
// folder, which starts the program in its own folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// $XDG_CONFIG_HOME/autostart/zephra.desktop (a relative value is ignored, ~/.config by
// default); nothing without an absolute configuration folder.
std::optional<std::filesystem::path> AutostartEntryPath();

}  // namespace platform
