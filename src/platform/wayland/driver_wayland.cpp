// The Wayland backend as a driver table, with its answers about the desktop's name and
// Num Lock: the compositor owns the keyboard's locks, so the toy reads Num Lock but never
// switches it (its keypad steers by the keys' symbols either way) and records nothing.
#include "driver_wayland.h"

#include <cstdlib>

#include "drivers.h"
#include "wayland_backend.h"

namespace platform::wayland {

namespace {

// One toy per compositor: its socket's name, "wayland-0" when unset as libwayland takes it.
std::optional<std::string> DesktopName() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::string(display && *display ? display : "wayland-0");
}

bool IsNumLockOn() {
    if (!Connection()) return false;
    DispatchArrived();
    return NumLockLit();
}

void LeaveNumLock() {}

}  // namespace

}  // namespace platform::wayland

namespace platform::driver {

const Driver& WaylandDriver() {
    namespace w = wayland;
    namespace backend = framework::backend::wayland;
    static const Driver driver{
        "wayland",
        {w::CreatePopupWindow, w::PlaceWindow, w::InvalidateWindow, w::SetWindowAlpha, w::HasCompositingManager,
         w::PaintWindow, w::SetWindowTimer, w::KillWindowTimer, w::PeekMessage, w::DispatchMessage, w::WaitMessage,
         w::GetCursorPosition, w::SetCursorPosition, w::HoldPointerForSteering, w::CaptureMouse, w::ReleaseMouse,
         w::SetKeyboardFocus, w::GetScreenSize, w::GetWindowTitle},
        {w::ReadMonitors, w::TakeDesktopNews, w::FullScreenWindowArea, w::DesktopName},
        {w::IsNumLockOn, w::LeaveNumLock, w::LeaveNumLock, w::LeaveNumLock, w::LeaveNumLock, w::StartTextInput,
         w::StopTextInput, w::GetClipboardText, w::SetClipboardText},
        {backend::StartSystem, backend::OpenDeviceWindow, backend::DestroyDeviceWindow, w::CurrentGlContext},
        {w::ShowMessageBox, w::AskMessageBox},
    };
    return driver;
}

}  // namespace platform::driver
