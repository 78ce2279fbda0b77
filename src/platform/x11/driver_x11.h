// The X11 backend's answers to the neutral window-system calls, gathered into its driver
// table (driver_x11.cpp). Not for use outside src/platform/x11/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/monitors.h"
#include "platform/window.h"

namespace platform::x11 {

// X11Driver lists these functions by position, so a changed signature must still fit its slot in
// the Driver table.
Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y, int width, int height);
void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height);
void InvalidateWindow(Window& window);
void SetWindowAlpha(Window& window, uint8_t alpha);
// Answered from a query made once, at the first call: a manager that starts or ends later does not
// change it. It also needs a 32-bit TrueColor visual, not just a running manager.
bool HasCompositingManager();
// The pitch is in bytes though the pixels are 32-bit: a tightly packed row of 100 pixels has a
// pitch of 400.
void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed);
void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds);
void KillWindowTimer(Window& window, unsigned id);
bool PeekMessage(Message& message);
long DispatchMessage(const Message& message);
void WaitMessage(double seconds);
Point GetCursorPosition();
void SetCursorPosition(Point position);
// The table's slot before this one has no function here; X11Driver fills it with an empty lambda.
void CaptureMouse(Window& window);
void ReleaseMouse(Window& window);
void SetKeyboardFocus(Window& window);
Point GetScreenSize();
const char* GetWindowTitle(const Window& window);

std::vector<MonitorInfo> ReadMonitors();
unsigned TakeDesktopNews();
std::optional<PixelRect> FullScreenWindowArea();
std::optional<std::string> GetDesktopName();

bool IsNumLockOn();
void PressNumLock();
void SwitchNumLockOn();
void RestoreNumLock();
// Wanted when the display is lost, just before the process exits, so the old connection can no
// longer carry the request.
void RestoreNumLockOnNewConnection();
void StartTextInput();
void StopTextInput();
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

void* CurrentGlContext();

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon);
int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons);

}  // namespace platform::x11

namespace platform::framework::backend::x11 {

// These three share a table group with CurrentGlContext, although they live in another namespace.
int StartSystem();
bool OpenDeviceWindow(int width, int height);
void DestroyDeviceWindow();

}  // namespace platform::framework::backend::x11
