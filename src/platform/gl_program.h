// Building GL programs from GLSL sources, shared by the effects and the draw list's renderer.
#pragma once

#include "platform/gl_api.h"

namespace platform {

// A linked program of the two stages, or 0 when either stage does not compile or the
// program does not link; the shader objects are released either way.
GLuint LinkGlProgram(const char* vertexSource, const char* pixelSource);

}  // namespace platform
