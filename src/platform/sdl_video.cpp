#include "platform/sdl_video.h"

#include <SDL.h>

namespace platform {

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
    // The raw X events tell which window a key was meant for.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void StopVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

}  // namespace platform
