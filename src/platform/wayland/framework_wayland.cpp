// The framework's window system on Wayland: the compositor's connection, and an OpenGL
// 3.3 core context on EGL without any window, as the toy draws only into framebuffer
// objects and hands the pictures to its popups itself.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "driver_wayland.h"
#include "platform/device.h"
#include "platform/framework.h"
#include "platform/process.h"
#include "wayland_backend.h"

namespace platform::framework::backend::wayland {

namespace {

EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

void ForgetContext() { SetContextAlive(false); }

// Mesa's surfaceless platform needs no connection at all; else the compositor's display.
// The extension's entry point rather than EGL 1.5's: no display tells the version yet.
EGLDisplay OpenDisplay() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) return EGL_NO_DISPLAY;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        if (EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            display != EGL_NO_DISPLAY)
            return display;
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_KHR, platform::wayland::G().display, nullptr);
}

}  // namespace

int StartSystem() {
    // A quit signal ends the run by the normal shutdown: the user's data is written.
    CatchQuitSignals();
    if (platform::wayland::Connection()) return EXIT_OK;
    std::fprintf(stderr, "%s: Could not reach the Wayland compositor. Set WAYLAND_DISPLAY to a running one.\n",
                 DEVICE_WINDOW_TITLE);
    return EXIT_NO_DISPLAY;
}

void DestroyDeviceWindow() {
    SetContextAlive(false);
    if (g_display != EGL_NO_DISPLAY) {
        eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g_context != EGL_NO_CONTEXT) eglDestroyContext(g_display, g_context);
        eglTerminate(g_display);
    }
    g_context = EGL_NO_CONTEXT;
    g_display = EGL_NO_DISPLAY;
}

bool OpenDeviceWindow(int, int) {
    // As on X11: llvmpipe's threads cost a toy of small frames more than they give.
    setenv("LP_NUM_THREADS", "0", 0);
    g_display = OpenDisplay();
    if (g_display == EGL_NO_DISPLAY || !eglInitialize(g_display, nullptr, nullptr)) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g_display, configAttributes, &config, 1, &count) || count < 1) config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    g_context = eglCreateContext(g_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (g_context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context) || epoxy_gl_version() < 33) return false;
    SetContextAlive(true);
    static bool forgetAtExit = false;
    if (!forgetAtExit) forgetAtExit = std::atexit(ForgetContext) == 0;
    return true;
}

}  // namespace platform::framework::backend::wayland

namespace platform::wayland {

void* CurrentGlContext() { return eglGetCurrentContext(); }

}  // namespace platform::wayland
