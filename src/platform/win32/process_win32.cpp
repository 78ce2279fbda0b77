#include "platform/process.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<bool> g_quitRequested{false};
DWORD g_mainThread = 0;

// The quit message ends a message box's loop on the main thread as well as the toy's.
void RequestQuit() {
    g_quitRequested = true;
    PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
}

// The C run-time sets a signal back to its default before calling the handler.
void OnQuitSignal(int signal) {
    std::signal(signal, OnQuitSignal);
    RequestQuit();
}

// Ctrl+C, Ctrl+Break and the console's close when the toy was started from one; the
// handler runs on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD) {
    RequestQuit();
    return TRUE;
}

}  // namespace

void CatchQuitSignals() {
    if (g_mainThread) return;
    g_mainThread = GetCurrentThreadId();
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool IsQuitRequested() { return g_quitRequested; }

// Windows starts no forked children: a message box is a window of this process and goes
// with it.
TiedChildren::TiedChildren() = default;
TiedChildren::~TiedChildren() = default;

}  // namespace platform
