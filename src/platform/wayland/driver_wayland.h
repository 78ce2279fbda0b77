// The Wayland backend's answers to the neutral window-system calls, gathered into its
// driver table (driver_wayland.cpp). Not for use outside src/platform/wayland/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/monitors.h"
#include "platform/window.h"

// These declarations fill the table that WaylandDriver() builds by position, except SeatPointer(),
// which serves the backend itself. A signature changed here must still fit its slot there.
// StartSystem() makes sure of the compositor's connection before OpenDeviceWindow() may need it
// for an EGL display.
struct wl_pointer;

namespace platform::wayland {

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y, int width, int height);
void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height);
void InvalidateWindow(Window& window);
void SetWindowAlpha(Window& window, uint8_t alpha);
bool HasCompositingManager();
void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed);
void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds);
void KillWindowTimer(Window& window, unsigned id);
bool PeekMessage(Message& message);
long DispatchMessage(const Message& message);
void WaitMessage(double seconds);
// Reads the events that have arrived first, so a call can queue messages as well as answer.
Point GetCursorPosition();
void SetCursorPosition(Point position);
void HoldPointerForSteering(bool on);
// A popup that held the capture before gets a CaptureLost message.
void CaptureMouse(Window& window);
void ReleaseMouse(Window& window);
// Ignored while the popup is not shown.
void SetKeyboardFocus(Window& window);
Point GetScreenSize();
const char* GetWindowTitle(const Window& window);

std::vector<MonitorInfo> ReadMonitors();
unsigned TakeDesktopNews();
std::optional<PixelRect> FullScreenWindowArea();

void StartTextInput();
void StopTextInput();
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

void* CurrentGlContext();

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon);
int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons);

// The seat's pointer, for the steering overlay's lock; null without one.
wl_pointer* SeatPointer();

}  // namespace platform::wayland

namespace platform::framework::backend::wayland {

int StartSystem();
// The size is ignored, since the context has no surface. After false, DestroyDeviceWindow() clears
// whatever was already made.
bool OpenDeviceWindow(int width, int height);
// Can be called again, as both handles are reset.
void DestroyDeviceWindow();

}  // namespace platform::framework::backend::wayland
