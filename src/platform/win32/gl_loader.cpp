#include "gl_loader.h"

#include <windows.h>

#include "platform/gl_api.h"

namespace platform {

#define ZEPHRA_GL_DEFINE(type, name) type name = nullptr;
ZEPHRA_GL_FUNCTIONS(ZEPHRA_GL_DEFINE)
#undef ZEPHRA_GL_DEFINE

namespace {

// Drivers answer wglGetProcAddress for what they add beyond 1.1, some with small
// non-null values as failures; the 1.1 functions come from opengl32.dll itself.
PROC FindGlFunction(const char* name) {
    PROC found = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(found);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        static const HMODULE opengl = LoadLibraryW(L"opengl32.dll");
        found = opengl ? GetProcAddress(opengl, name) : nullptr;
    }
    return found;
}

}  // namespace

bool LoadGlFunctions() {
    bool complete = true;
#define ZEPHRA_GL_LOAD(type, name)                                   \
    name = reinterpret_cast<type>(reinterpret_cast<void*>(FindGlFunction(#name))); \
    complete = complete && name != nullptr;
    ZEPHRA_GL_FUNCTIONS(ZEPHRA_GL_LOAD)
#undef ZEPHRA_GL_LOAD
    return complete;
}

void* CurrentGlContext() { return wglGetCurrentContext(); }

}  // namespace platform
