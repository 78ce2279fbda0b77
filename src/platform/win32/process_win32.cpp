#include "platform/process.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> g_quitRequested{false};
DWORD g_mainThread = 0;

// Ctrl+C, Ctrl+Break and the console's close when the toy was started from one. The
// handler runs on a thread of its own: the quit message ends a message box's loop on the
// main thread as well as the toy's.
BOOL WINAPI OnConsoleEvent(DWORD) {
    g_quitRequested = true;
    PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
    return TRUE;
}

}  // namespace

void CatchQuitSignals() {
    if (g_mainThread) return;
    g_mainThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool IsQuitRequested() { return g_quitRequested; }

// Windows starts no forked children: a message box is a window of this process and goes
// with it.
TiedChildren::TiedChildren() = default;
TiedChildren::~TiedChildren() = default;

}  // namespace platform
