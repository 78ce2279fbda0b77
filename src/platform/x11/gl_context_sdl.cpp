#include <SDL.h>

#include "platform/gl_api.h"

namespace platform {

void* CurrentGlContext() { return SDL_GL_GetCurrentContext(); }

}  // namespace platform
