// Opening a web address in the user's browser, through the desktop's opener.
#pragma once

#include <string>

namespace platform {

// Starts the desktop's opener ("xdg-open", found on PATH) with the address as its one
// argument, without a shell, and waits at most 200 ms for it to finish. An opener still
// running then is reaped later by ReapOpeners. Only an http:// or https:// address is
// opened. False when it is none, or when no opener could be started; that is no error
// worth telling anyone.
bool OpenAddress(const std::string& address);

// Reaps the openers that finished since; cheap when none is pending.
void ReapOpeners();

}  // namespace platform
