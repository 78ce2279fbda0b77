// What each backend's framework file gives the shared framework (framework.cpp): the start
// of its window system and the hidden window that carries the OpenGL 3.3 core context.
// Not for use outside src/platform/.
#pragma once

namespace platform::framework::backend {

// Starts what the device and the popups need; EXIT_OK, or the exit code when it cannot
// (no display), having said why.
int StartSystem();
// The hidden window and its context, made current; false when either cannot be had.
bool OpenDeviceWindow(int width, int height);
// Safe to call after a failed or without an OpenDeviceWindow.
void DestroyDeviceWindow();

}  // namespace platform::framework::backend
