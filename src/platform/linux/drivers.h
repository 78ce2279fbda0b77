// The window system's calls as tables, one per backend, for the Linux build that carries
// both the X11 backend and the Wayland one and picks one at start. Not for use outside
// src/platform/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/monitors.h"
#include "platform/window.h"

namespace platform::driver {

struct Windows {
    Window* (*createPopupWindow)(const WindowClass& windowClass, const char* title, int x, int y, int width,
                                 int height);
    void (*placeWindow)(Window& window, ZOrder order, int x, int y, int width, int height);
    void (*invalidateWindow)(Window& window);
    void (*setWindowAlpha)(Window& window, uint8_t alpha);
    bool (*hasCompositingManager)();
    void (*paintWindow)(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                        const PixelRect* changed);
    void (*setWindowTimer)(Window& window, unsigned id, unsigned milliseconds);
    void (*killWindowTimer)(Window& window, unsigned id);
    bool (*peekMessage)(Message& message);
    long (*dispatchMessage)(const Message& message);
    void (*waitMessage)(double seconds);
    Point (*getCursorPosition)();
    void (*setCursorPosition)(Point position);
    void (*holdPointerForSteering)(bool on);
    void (*captureMouse)(Window& window);
    void (*releaseMouse)(Window& window);
    void (*setKeyboardFocus)(Window& window);
    Point (*getScreenSize)();
    const char* (*getWindowTitle)(const Window& window);
};

struct Desktop {
    std::vector<MonitorInfo> (*readMonitors)();
    unsigned (*takeDesktopNews)();
    std::optional<PixelRect> (*fullScreenWindowArea)();
    std::optional<std::string> (*getDesktopName)();
};

struct Keyboard {
    bool (*isNumLockOn)();
    void (*pressNumLock)();
    void (*switchNumLockOn)();
    void (*restoreNumLock)();
    void (*restoreNumLockOnNewConnection)();
    void (*startTextInput)();
    void (*stopTextInput)();
    std::string (*getClipboardText)();
    void (*setClipboardText)(const std::string& text);
};

// The framework's part (framework_backend.h) and the current GL context.
struct System {
    int (*startSystem)();
    bool (*openDeviceWindow)(int width, int height);
    void (*destroyDeviceWindow)();
    void* (*currentGlContext)();
};

struct Dialogs {
    void (*showMessageBox)(const char* text, const char* caption, MessageBoxIcon icon);
    int (*askMessageBox)(const char* text, const char* caption, MessageBoxIcon icon,
                         const std::vector<std::string>& buttons);
};

struct Driver {
    const char* name;
    Windows windows;
    Desktop desktop;
    Keyboard keyboard;
    System system;
    Dialogs dialogs;
};

const Driver& X11Driver();
const Driver& WaylandDriver();
// True when WAYLAND_DISPLAY names a compositor that offers the layer shell the Wayland
// backend's popups need; it connects to find out and keeps the connection for the backend.
bool WaylandCanShowPopups();

// The backend chosen at the first call, for the rest of the run.
const Driver& Chosen();

}  // namespace platform::driver
