// A lock that only one process per desktop can hold: the single-instance guard. The lock
// file also keeps a few words of state for the next holder, so that what a killed run
// could not undo (Num Lock) is undone by the next one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The name of the desktop this process shows on: the X display's host and number, so
// that ":1", "unix:1" and ":1.0" name one desktop.
std::optional<std::string> GetDesktopName();
// The same for any display string; nullopt when it names no display.
std::optional<std::string> DesktopNameOf(std::string_view display);

// Takes the named lock for the rest of the process's life. False when another process
// holds it. Taking it again in the same process succeeds. The lock is a POSIX record
// lock: a forked child (such as the one that shows a message box) does not hold it, and
// it ends with the process however that ends. Without a safe place for the lock (a
// folder or file another user could reach, a file system without locks) the guard is off:
// the claim succeeds, and one line on standard error says why.
bool ClaimInstanceLock(const std::string& name);

// What the held lock's file says, as this process or an earlier holder wrote it; empty
// when no lock is held.
std::string ReadInstanceState();
// Replaces that state; does nothing when no lock is held.
void WriteInstanceState(std::string_view state);

}  // namespace platform
