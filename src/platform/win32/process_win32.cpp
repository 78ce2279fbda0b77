#include "platform/process.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<bool> g_quitRequested{false};

void OnQuitSignal(int) { g_quitRequested = true; }

// Ctrl+C, Ctrl+Break and the console's close when the toy was started from one.
BOOL WINAPI OnConsoleEvent(DWORD) {
    g_quitRequested = true;
    return TRUE;
}

}  // namespace

void CatchQuitSignals() {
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
