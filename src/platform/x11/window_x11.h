// What the X11 backend's window files share: the popup record, the windows and the
// messages the backend makes itself, and the concerns each file answers for. Not for use
// outside src/platform/x11/.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

struct Window {
    WindowClass windowClass;
    std::string title;
    SDL_Window* sdl = nullptr;
    Display* display = nullptr;
    ::Window xid = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool moved = false;  // x, y not yet applied
    bool shown = false;
    bool orderApplied = false;
    ZOrder order = ZOrder::Top;
    bool invalid = false;
    int alpha = -1;
    bool blended = false;           // a 32-bit visual whose alpha the compositing manager applies
    bool unshaped = false;          // blended: the shape has been lifted for the compositor
    bool inputShapeDue = false;     // blended: the input shape waits for the pointer to come near
    std::vector<uint32_t> picture;  // the last picture shown, to skip unchanged repaints
    std::vector<uint8_t> mask;
    int maskWidth = 0, maskHeight = 0;  // the size of the picture the mask was made of
    std::vector<uint8_t> shape;         // the mask the server last got
    int shapeKind = -1;                 // which shape of the window they set; none yet
    // The last picture sent to the server, by the serial of its request, and whether the
    // server has since lost part of what the window shows.
    unsigned long putSerial = 0;
    PixelRect putArea;
    bool lost = false;
    // The picture as the window's way of showing it wants it, where SDL must still convert
    // it to the window surface's format; empty where it is written into the surface itself.
    std::vector<uint32_t> converted;
    struct Timer {
        unsigned id;
        uint32_t interval;
        uint64_t due;
    };
    std::vector<Timer> timers;
};

namespace x11 {

// Every popup, in the order they were made.
extern std::vector<std::unique_ptr<Window>> g_windows;
extern std::deque<Message> g_pending;  // messages made by the platform itself

Atom GetAtom(Display* display, const char* name);
Window* FindWindowByXid(::Window xid);
// The row y of a picture whose rows are pitchBytes apart.
inline const uint32_t* Row(const uint32_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitchBytes);
}
inline uint32_t* Row(uint32_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * pitchBytes);
}

// Window manager hints, stacking and the workspaces (window_hints_x11.cpp).
void SetFocusProtocols(Window& window, bool takesFocus);
void SetInputHint(Window& window, bool input);
void SetProgramClass(Window& window);
void SetZeroUserTime(Window& window);
void SetShadowHints(Window& window);
void SetPlacedByProgram(Window& window);
void SetFrameNoShadow(Window& window);
void ShowWithoutActivating(Window& window);
void ApplyOrder(Window& window);

// The shape that makes white see-through, and the picture as each way of showing it wants
// it (window_shape_x11.cpp).
void UpdateShapeMask(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                     const PixelRect& area);
void ApplyShape(Window& window, int kind, int width, int height);
// Each writes the area of the picture into the same area of out.
void PremultiplyOverWhite(const uint32_t* pixels, int pitchBytes, const PixelRect& area, uint32_t* out,
                          int outPitchBytes);
void UnblendFromWhite(const uint32_t* pixels, int pitchBytes, const PixelRect& area, uint32_t* out, int outPitchBytes);

// The compositing manager: whether one runs, and whether it went away (compositor_x11.cpp).
struct CompositorQuery {
    bool running = false;
    VisualID argbVisual = 0;
};
const CompositorQuery& QueryCompositor();
bool Composited(const Window& window);
void WatchCompositor();

// Whether the server is Xwayland; the first answer tells the user, once, what does not
// work there (xwayland_x11.cpp).
bool ThroughXwayland(Display* display);

// The keys after a click under Xwayland (keyboard_hold_x11.cpp).
void HoldKeyboard(Window& window, Time time);

// The pointer grab (pointer_grab_x11.cpp).
extern Window* g_captured;  // the window that holds the pointer grab
void WatchCapture(const XEvent& event);
void Regrab();
void CheckFocus();

// Keys as the program names them (keyboard_sdl.cpp).
unsigned VirtualKey(const SDL_Keysym& keysym);

}  // namespace x11

}  // namespace platform
