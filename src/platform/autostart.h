// Starting the toy when the user logs in: an XDG autostart entry in the user's
// configuration folder that starts this very program in its own folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// $XDG_CONFIG_HOME/autostart/zephra.desktop (a relative value is ignored, ~/.config by
// default); nothing without an absolute configuration folder.
std::optional<std::filesystem::path> AutostartEntryPath();

// True when the entry exists as a regular file.
bool IsStartingAtLogin();

// Writes the entry for the running program (replacing any, never writing through a
// link) or removes it. False when that could not be done; the entry is then as before.
bool SetStartAtLogin(bool start);

}  // namespace platform
