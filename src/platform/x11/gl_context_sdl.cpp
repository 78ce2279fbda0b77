/*
 * Gives SDL's current OpenGL context, or null without one.
 */
#include <SDL.h>

#include "platform/gl_api.h"

namespace platform::x11 {

void* CurrentGlContext() { return SDL_GL_GetCurrentContext(); }

}  // namespace platform::x11
