// The X11 backend as a driver table.
#include "driver_x11.h"

#include "drivers.h"

namespace platform::driver {

const Driver& X11Driver() {
    namespace backend = framework::backend::x11;
    static const Driver driver{
        "x11",
        {x11::CreatePopupWindow, x11::PlaceWindow, x11::InvalidateWindow, x11::SetWindowAlpha,
         x11::HasCompositingManager, x11::PaintWindow, x11::SetWindowTimer, x11::KillWindowTimer, x11::PeekMessage,
         x11::DispatchMessage, x11::WaitMessage, x11::GetCursorPosition, x11::SetCursorPosition,
         // Every X client reads and warps the pointer wherever it is: steering needs no hold.
         [](bool) {}, x11::CaptureMouse, x11::ReleaseMouse, x11::SetKeyboardFocus, x11::GetScreenSize,
         x11::GetWindowTitle},
        {x11::ReadMonitors, x11::TakeDesktopNews, x11::FullScreenWindowArea, x11::GetDesktopName},
        {x11::IsNumLockOn, x11::PressNumLock, x11::SwitchNumLockOn, x11::RestoreNumLock,
         x11::RestoreNumLockOnNewConnection, x11::StartTextInput, x11::StopTextInput, x11::GetClipboardText,
         x11::SetClipboardText},
        {backend::StartSystem, backend::OpenDeviceWindow, backend::DestroyDeviceWindow, x11::CurrentGlContext},
        {x11::ShowMessageBox, x11::AskMessageBox},
    };
    return driver;
}

}  // namespace platform::driver
