/*
 * Turns Num Lock on with a simulated key press and later undoes it, a flag remembering whether the
 * press was its own.
 */
#include "platform/numlock.h"

#include <windows.h>

namespace platform {
namespace {

bool g_bSwitchedOn = false;

}  // namespace

bool IsNumLockOn() { return (GetKeyState(VK_NUMLOCK) & 1) != 0; }

void PressNumLock() {
    INPUT presses[2] = {};
    for (INPUT& press : presses) {
        press.type = INPUT_KEYBOARD;
        press.ki.wVk = VK_NUMLOCK;
        press.ki.wScan = 0x45;
        press.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    }
    presses[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, presses, sizeof(INPUT));
}

void SwitchNumLockOn() {
    if (IsNumLockOn()) return;
    PressNumLock();
    g_bSwitchedOn = true;
}

void RestoreNumLock() {
    if (!g_bSwitchedOn) return;
    // If the user has turned it off meanwhile, another press would switch it on again.
    if (IsNumLockOn()) PressNumLock();
    g_bSwitchedOn = false;
}

}  // namespace platform
