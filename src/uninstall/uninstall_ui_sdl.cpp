#include "uninstall/uninstall_ui.h"

#include "uninstall/gradient.h"
#include "uninstall/uninstall_sequence.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

SDL_Window* g_pBackgroundWindow = nullptr;

void PaintGradient()
{
    SDL_Surface* pSurface = SDL_GetWindowSurface(g_pBackgroundWindow);
    if (pSurface == nullptr)
        return;
    for (const GradientBand& band : GradientBands(pSurface->h)) {
        const SDL_Rect rect{0, band.top, pSurface->w + 1, band.bottom - band.top};
        SDL_FillRect(pSurface, &rect, SDL_MapRGB(pSurface->format, 0, 0, band.blue));
    }
    SDL_UpdateWindowSurface(g_pBackgroundWindow);
}

// No messages are handled while the dialogs are closed, so the background catches up on
// what it missed just before a dialog opens over it.
void RefreshBackground()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PaintGradient();
}

// A quit signal (Ctrl+C, kill, the terminal closing) until the user confirms answers as
// Cancel does, and while the result shows it ends the run with its code: the process just
// ends, the background going with it and the dialog's child after it (see below). During
// the removal it is held, so that a removal is never cut short, and acted on after it.
constexpr sig_atomic_t QUIT_HELD = -1;
volatile sig_atomic_t g_nQuitExitCode = EXIT_CANCELLED;
volatile sig_atomic_t g_bQuitRequested = 0;

void OnQuitSignal(int)
{
    if (g_nQuitExitCode != QUIT_HELD)
        _exit(g_nQuitExitCode);
    g_bQuitRequested = 1;
}

void CatchQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(nSignal, &action, nullptr);
}

pid_t g_nUninstaller = 0;

void DieWithTheUninstaller()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_nUninstaller)
        _exit(1);  // it died before the line above
}

// SDL shows each dialog from a forked child that shares our X connection: were we
// killed, the child would keep the dialog and our background on the screen. The only
// children we fork are these.
void TieDialogChildren()
{
    if (g_nUninstaller != 0)
        return;
    g_nUninstaller = getpid();
    pthread_atfork(nullptr, nullptr, DieWithTheUninstaller);
}

int ShowDialog(Uint32 nKind, const char* pszCaption, const char* pszText, const SDL_MessageBoxButtonData* pButtons,
               int nButtons)
{
    RefreshBackground();
    TieDialogChildren();
    const SDL_MessageBoxData data{nKind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  g_pBackgroundWindow, pszCaption, pszText, nButtons, pButtons, nullptr};
    int nButton = -1;
    if (SDL_ShowMessageBox(&data, &nButton) != 0)
        return -1;
    return nButton;
}

// A busy X server can refuse a connection for a moment; a named display gets a second.
bool InitVideo()
{
    const char* display = std::getenv("DISPLAY");
    const int attempts = display != nullptr && *display != '\0' ? 10 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            SDL_Delay(100);
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
    }
    return false;
}

} // namespace

bool CreateGradientWindow()
{
    CatchQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface is then drawn straight to the X window, without a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!InitVideo())
        return false;
    SDL_Rect workArea;
    if (SDL_GetDisplayUsableBounds(0, &workArea) != 0)
        return false;
    g_pBackgroundWindow = SDL_CreateWindow("UnInstall Saver", workArea.x, workArea.y, workArea.w, workArea.h,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (g_pBackgroundWindow == nullptr)
        return false;
    PaintGradient();
    return true;
}

int ShowConfirmationDialog()
{
    // The '&' only marks the mnemonic; these dialogs have no mnemonics, so it is not shown.
    static const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, DIALOG_BUTTON_UNINSTALL, "UnInstall"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, DIALOG_BUTTON_CANCEL, "Cancel"},
    };
    const int nButton = ShowDialog(SDL_MESSAGEBOX_INFORMATION, "UnInstall Zephra",
                                   "Are you sure you want to Uninstall\nZephra?", buttons, 2);
    if (nButton == DIALOG_BUTTON_UNINSTALL)
        g_nQuitExitCode = QUIT_HELD;
    return nButton;
}

void ShowResultDialog(const std::vector<LeftBehind>& left)
{
    g_nQuitExitCode = ExitCodeFor(left);
    if (g_bQuitRequested)
        _exit(g_nQuitExitCode);
    static const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
    };
    ShowDialog(left.empty() ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING, "Uninstall Zephra",
               ResultText(left).c_str(), buttons, 1);
}
