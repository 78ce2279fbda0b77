// How the program's process ends: the signals that ask it to quit, and the children it
// forks (SDL shows each X11 message box from a forked child) dying with it.
#pragma once

namespace platform {

// From now on SIGTERM, SIGINT and SIGHUP ask the program to quit instead of killing it:
// the message loop then receives a Quit message, a message box on screen is closed, and
// the normal shutdown runs (Num Lock switched back, the user's data written).
void CatchQuitSignals();
bool IsQuitRequested();

// While one of these lives, every child forked by this process dies with it (even after
// a kill -9, which otherwise leaves a message box on screen holding the program's X
// connection and with it the program's windows), and a quit signal ends the child too.
struct TiedChildren {
    TiedChildren();
    ~TiedChildren();
    TiedChildren(const TiedChildren&) = delete;
    TiedChildren& operator=(const TiedChildren&) = delete;
};

}  // namespace platform
