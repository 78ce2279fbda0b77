// The OpenGL 3.3 core functions and names the renderer calls, from the backend's loader,
// and the context they go to.
#pragma once

// The backend's folder is on the platform library's include path.
#include "gl_loader.h"

namespace platform {

// The context current on this thread, or null. Its identity tells a context from one
// made after it.
void* CurrentGlContext();

}  // namespace platform
