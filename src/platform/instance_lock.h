// A lock that only one process per desktop can hold: the single-instance guard.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The name of the desktop this process shows on (the X display, without a screen number).
std::optional<std::string> GetDesktopName();

// Takes the named lock for the rest of the process's life. False when another process
// holds it. Taking it again in the same process succeeds.
bool ClaimInstanceLock(const std::string& name);

}  // namespace platform
