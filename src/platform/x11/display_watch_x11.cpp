#include "platform/display_watch.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/numlock.h"

namespace platform {
namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

pid_t g_nOwner = 0;
int g_nExitCode = 1;
// Written once by CatchDisplayLoss, so that a signal handler needs no formatting.
char g_szMessage[512] = {};
size_t g_nMessageLength = 0;
// A connection of our own that sends us nothing: the server's end of it closes when
// the server ends, which tells a lost display from a plain crash.
Display* g_pWatch = nullptr;
int g_nWatchSocket = -1;

// True when the server has closed the watch connection, waiting up to the given time
// for it (the server closes its clients one by one as it ends). Async-signal-safe.
bool IsDisplayGone(int waitMilliseconds) {
    if (g_nWatchSocket < 0) return false;
    for (;;) {
        pollfd watch{g_nWatchSocket, POLLIN, 0};
        const int ready = poll(&watch, 1, waitMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char bytes[256];
        // Events the server sends to every client (mapping changes) are read past.
        const ssize_t got = recv(g_nWatchSocket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got == 0) return true;
        if (got < 0 && errno != EAGAIN && errno != EINTR) return true;
    }
}

[[noreturn]] void EndQuietlyOrLoudly() {
    if (getpid() == g_nOwner) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_szMessage, g_nMessageLength);
    }
    _exit(g_nExitCode);
}

[[noreturn]] void EndForLostDisplay() {
    // A forked child (a message box) ends quietly: its parent reports.
    if (getpid() == g_nOwner) RestoreNumLockOnNewConnection();
    EndQuietlyOrLoudly();
}

int OnIoError(Display*) { EndForLostDisplay(); }

void OnCrash(int number) {
    if (IsDisplayGone(500)) EndQuietlyOrLoudly();
    // A crash of our own: returning re-runs the fault with the default action, so that
    // it dumps its core as before (abort raises again by itself).
    std::signal(number, SIG_DFL);
    if (number == SIGABRT) raise(number);
}

// Kept so that writes to a closed connection fail with EPIPE, which Xlib reports to the
// handler above, instead of killing the program without a word. A handler rather than
// SIG_IGN: programs started by ours get the default back.
void OnBrokenPipe(int) {}

}  // namespace

void CatchDisplayLoss(const char* program, int exitCode) {
    if (g_nOwner != 0) return;
    g_nOwner = getpid();
    g_nExitCode = exitCode;
    const char* display = std::getenv("DISPLAY");
    const int length = std::snprintf(g_szMessage, sizeof g_szMessage, "%s: Lost the connection to the X display %s.\n",
                                     program, display ? display : "");
    g_nMessageLength = length < 0 ? 0 : std::min(size_t(length), sizeof g_szMessage - 1);
    XSetIOErrorHandler(OnIoError);
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnCrash;
    action.sa_flags = SA_NODEFER;
    for (int number : CRASH_SIGNALS) sigaction(number, &action, nullptr);
    action.sa_handler = OnBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

void OpenDisplayWatch() {
    if (g_pWatch) return;
    g_pWatch = XOpenDisplay(nullptr);
    if (g_pWatch) g_nWatchSocket = ConnectionNumber(g_pWatch);
}

void CheckDisplay() {
    if (IsDisplayGone(0)) EndForLostDisplay();
}

}  // namespace platform
