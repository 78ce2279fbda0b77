// The framework's window system on X11 through SDL: the display, and the hidden window
// whose context is OpenGL 3.3 core.
#include "platform/framework_backend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display_watch.h"
#include "platform/framework.h"
#include "sdl_video.h"

namespace platform::framework::backend::x11 {
namespace {

SDL_Window* g_deviceWindow = nullptr;
SDL_GLContext g_context = nullptr;

void ForgetContext() { SetContextAlive(false); }

}  // namespace

int StartSystem() {
    CatchDisplayLoss(DEVICE_WINDOW_TITLE, EXIT_NO_DISPLAY);
    if (!StartVideo()) {
        // No message box can show without a display: the text goes to standard error.
        std::fprintf(stderr, "%s: Could not open the display (%s). Set DISPLAY to a running X server.\n",
                     DEVICE_WINDOW_TITLE, SDL_GetError());
        return EXIT_NO_DISPLAY;
    }
    OpenDisplayWatch();
    return EXIT_OK;
}

void DestroyDeviceWindow() {
    SetContextAlive(false);
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_deviceWindow) SDL_DestroyWindow(g_deviceWindow);
    g_context = nullptr;
    g_deviceWindow = nullptr;
}

bool OpenDeviceWindow(int width, int height) {
    // Mesa's software rasteriser hands every small frame to a thread per core, which costs
    // a desktop toy three times the processor time of drawing on this thread. A user's
    // own setting wins.
    setenv("LP_NUM_THREADS", "0", 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    g_deviceWindow = SDL_CreateWindow(DEVICE_WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                      height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_deviceWindow) return false;
    g_context = SDL_GL_CreateContext(g_deviceWindow);
    if (!g_context) return false;
    if (SDL_GL_MakeCurrent(g_deviceWindow, g_context) != 0 || epoxy_gl_version() < 33) return false;
    SetContextAlive(true);
    // Runs before the destructors of objects made before the device, should the process
    // end without a shutdown (the X server going away ends it from inside Xlib).
    static bool forgetAtExit = false;
    if (!forgetAtExit) forgetAtExit = std::atexit(ForgetContext) == 0;
    return true;
}

}  // namespace platform::framework::backend::x11
