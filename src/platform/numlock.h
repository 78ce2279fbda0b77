// The keyboard's Num Lock state and a synthesised press of the Num Lock key.
#pragma once

namespace platform {

bool IsNumLockOn();
// Presses and releases Num Lock as if the user had, which toggles it.
void PressNumLock();

// Switches Num Lock on when it is off, and remembers, in the instance lock's state, that
// this program did: a run that was killed before it could switch it back leaves that to
// the next run on the desktop.
void SwitchNumLockOn();
// Switches Num Lock off again if this program, or a killed earlier run, switched it on
// and it is still on.
void RestoreNumLock();
// The same over a new connection, for when the program's own ones are broken; for the
// end of a program that lost its display. Not for signal handlers.
void RestoreNumLockOnNewConnection();

}  // namespace platform
