#include "sdl_video.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/process.h"

namespace platform {
namespace {

// An X server that is busy, as at the start of a session, can refuse a connection for a
// moment; a display that is named gets a second of chances before the toy gives up.
bool InitWithRetries() {
    const char* display = std::getenv("DISPLAY");
    const int attempts = display && *display ? 10 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) SDL_Delay(100);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) return true;
    }
    return false;
}

}  // namespace

bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Shapes, stacking and Num Lock go through Xlib.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Without a renderer the window surface keeps the X window our shape is set on.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Compositors must still blend the popups with the desktop.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A desktop toy must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would grab the pointer for the window that has the keyboard, which is never the
    // car's popup, and let go of our own grab at every release: the popups grab it themselves.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Our own handlers also close a message box on screen and cover SIGHUP.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CatchQuitSignals();
    if (!InitWithRetries()) {
        // A server can report no monitors through RandR (all outputs off, a headless
        // server) and SDL then finds no display at all, though the screen is there.
        // Without RandR SDL takes the screen's own size.
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
    }
    // The raw X events tell which window a key was meant for.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void StopVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

}  // namespace platform
