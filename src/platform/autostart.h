// Starting the toy when the user logs in, the desktop's own way: this very program, which
// then finds its files in its own folder.
#pragma once

namespace platform {

// True when the entry is there. Where its place is shared with other programs (a value of
// the Windows Run key), only an entry that starts this program counts.
bool IsStartingAtLogin();

// Writes the entry for the running program (replacing any, never writing through a
// link) or removes it. False when that could not be done; the entry is then as before.
bool SetStartAtLogin(bool start);

}  // namespace platform
