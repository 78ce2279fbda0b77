// The keyboard's Num Lock state and a synthesised press of the Num Lock key.
#pragma once

namespace platform {

bool IsNumLockOn();
// Presses and releases Num Lock as if the user had, which toggles it.
void PressNumLock();

}  // namespace platform
