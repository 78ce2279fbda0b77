// The neutral window-system calls of the Linux build, each handed to the chosen backend.
#include "drivers.h"
#include "platform/framework_backend.h"
#include "platform/gl_api.h"
#include "platform/instance_lock.h"
#include "platform/numlock.h"
#include "platform/text_input.h"

namespace platform {

using driver::Chosen;

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y, int width, int height) {
    return Chosen().windows.createPopupWindow(windowClass, title, x, y, width, height);
}

long DefaultWindowProcedure(Window&, const Message&) { return 0; }

void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height) {
    Chosen().windows.placeWindow(window, order, x, y, width, height);
}

void InvalidateWindow(Window& window) { Chosen().windows.invalidateWindow(window); }

void SetWindowAlpha(Window& window, uint8_t alpha) { Chosen().windows.setWindowAlpha(window, alpha); }

bool HasCompositingManager() { return Chosen().windows.hasCompositingManager(); }

void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed) {
    Chosen().windows.paintWindow(window, pixels, width, height, pitchBytes, changed);
}

void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds) {
    Chosen().windows.setWindowTimer(window, id, milliseconds);
}

void KillWindowTimer(Window& window, unsigned id) { Chosen().windows.killWindowTimer(window, id); }

bool PeekMessage(Message& message) { return Chosen().windows.peekMessage(message); }

long DispatchMessage(const Message& message) { return Chosen().windows.dispatchMessage(message); }

void WaitMessage(double seconds) { Chosen().windows.waitMessage(seconds); }

Point GetCursorPosition() { return Chosen().windows.getCursorPosition(); }

void SetCursorPosition(Point position) { Chosen().windows.setCursorPosition(position); }

void HoldPointerForSteering(bool on) { Chosen().windows.holdPointerForSteering(on); }

void CaptureMouse(Window& window) { Chosen().windows.captureMouse(window); }

void ReleaseMouse(Window& window) { Chosen().windows.releaseMouse(window); }

void SetKeyboardFocus(Window& window) { Chosen().windows.setKeyboardFocus(window); }

Point GetScreenSize() { return Chosen().windows.getScreenSize(); }

const char* GetWindowTitle(const Window& window) { return Chosen().windows.getWindowTitle(window); }

std::vector<MonitorInfo> ReadMonitors() { return Chosen().desktop.readMonitors(); }

unsigned TakeDesktopNews() { return Chosen().desktop.takeDesktopNews(); }

std::optional<PixelRect> FullScreenWindowArea() { return Chosen().desktop.fullScreenWindowArea(); }

std::optional<std::string> GetDesktopName() { return Chosen().desktop.getDesktopName(); }

bool IsNumLockOn() { return Chosen().keyboard.isNumLockOn(); }

void PressNumLock() { Chosen().keyboard.pressNumLock(); }

void SwitchNumLockOn() { Chosen().keyboard.switchNumLockOn(); }

void RestoreNumLock() { Chosen().keyboard.restoreNumLock(); }

void RestoreNumLockOnNewConnection() { Chosen().keyboard.restoreNumLockOnNewConnection(); }

void StartTextInput() { Chosen().keyboard.startTextInput(); }

void StopTextInput() { Chosen().keyboard.stopTextInput(); }

std::string GetClipboardText() { return Chosen().keyboard.getClipboardText(); }

void SetClipboardText(const std::string& text) { Chosen().keyboard.setClipboardText(text); }

void* CurrentGlContext() { return Chosen().system.currentGlContext(); }

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    Chosen().dialogs.showMessageBox(text, caption, icon);
}

int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons) {
    return Chosen().dialogs.askMessageBox(text, caption, icon, buttons);
}

namespace framework::backend {

int StartSystem() { return driver::Chosen().system.startSystem(); }

bool OpenDeviceWindow(int width, int height) { return driver::Chosen().system.openDeviceWindow(width, height); }

void DestroyDeviceWindow() { driver::Chosen().system.destroyDeviceWindow(); }

}  // namespace framework::backend

}  // namespace platform
