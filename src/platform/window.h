// Borderless, topmost popup windows that show only their pictures' solid pixels, their
// messages and the message queue.
//
// Each window belongs to a class whose procedure receives the window's messages; the
// procedure ends in DefaultWindowProcedure for whatever it does not handle. Popups are on
// every workspace. Where a compositing manager runs, a popup blends its picture with the
// desktop by the picture's alpha; elsewhere white is its transparent colour.
#pragma once

#include <cstdint>

#include "platform/keys.h"
#include "platform/pixel_rect.h"

namespace platform {

struct Window;

enum class MessageType {
    Paint,
    KeyDown,  // key: a virtual-key code; auto-repeat sends further key-downs
    KeyUp,
    LeftButtonDown,  // x, y: client coordinates
    LeftButtonUp,
    LeftButtonDoubleClick,  // only for classes that ask for double clicks
    RightButtonDown,
    RightButtonUp,
    RightButtonDoubleClick,
    MiddleButtonDown,
    MiddleButtonUp,
    MiddleButtonDoubleClick,
    MouseMove,
    MouseWheel,   // wheel: notches, positive away from the user; x, y: client coordinates
    TextInput,    // text: the typed characters, UTF-8
    CaptureLost,  // the window held the mouse and lost it without a button's release
    Close,        // the window manager asks to close the window
    Timer,        // key: the timer's identifier
    Quit,         // the session or a signal asks the program to end; window is null
};

// Modifier keys held when an input message was made.
enum Modifier : unsigned { MOD_SHIFT = 1, MOD_CONTROL = 2, MOD_ALT = 4 };

struct Message {
    Window* window = nullptr;
    MessageType type = MessageType::Paint;
    unsigned key = 0;
    int x = 0, y = 0;
    unsigned modifiers = 0;
    int wheel = 0;
    char text[32] = {};
};

using WindowProcedure = long (*)(Window& window, const Message& message);

struct WindowClass {
    const char* name = "";
    WindowProcedure procedure = nullptr;
    bool doubleClicks = false;  // a second click within the system's time comes as a double click
    bool takesFocus = true;     // false: the window never holds the keyboard
};

// Where a window goes in the stacking order when it is placed.
enum class ZOrder {
    Top,         // above its band, keeping its topmost state
    Topmost,     // into the topmost band, at its top
    NotTopmost,  // out of the topmost band, above the ordinary windows
};

// Creates a hidden popup; it shows the first time it is placed. Returns null on failure.
Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y,
                          int width, int height);
long DefaultWindowProcedure(Window& window, const Message& message);

// Moves, sizes, restacks and shows the window without taking the keyboard focus.
void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height);

// Asks for a Paint message; it comes when no other message waits.
void InvalidateWindow(Window& window);

// The opacity of the whole window, 0 (invisible) to 255; it needs a compositor.
void SetWindowAlpha(Window& window, uint8_t alpha);

// True when a compositing manager blends the windows of the screen; asked once, at the
// first call, and the popups created afterwards keep that answer for their lives.
bool HasCompositingManager();

// Shows a picture of 32-bit pixels (a8r8g8b8, rows top-down) whose alpha is each pixel's
// coverage and whose colours are already laid over white, so that see-through pixels are
// white with alpha 0. Only its non-white pixels receive the mouse. With a compositing
// manager the desktop shows through by the alpha; without one only the non-white pixels
// are on screen. With changed given, the picture differs from the one shown before only
// inside that rectangle, and only it is redone.
void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed = nullptr);

// As on the desktops the toy comes from, a timer ticks at most every 10 ms
// (USER_TIMER_MINIMUM): a shorter interval is raised to it, so a timer wakes the loop
// no more often than that.
void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds);
void KillWindowTimer(Window& window, unsigned id);

// The message queue: input first, then due timers, then paints.
bool PeekMessage(Message& message);
long DispatchMessage(const Message& message);
// Sleeps until a message arrives or the time runs out.
void WaitMessage(double seconds);

struct Point {
    int x = 0, y = 0;
};

Point GetCursorPosition();
void SetCursorPosition(Point position);
// While on, the pointer steers the flying car: its moves keep coming as cursor positions,
// over any window, and SetCursorPosition wraps them round. Where every program may read
// and warp the pointer this needs nothing; where the compositor keeps the pointer to
// itself, the popups hold it for as long as this is on. Repeating a state does nothing.
void HoldPointerForSteering(bool on);
// Grabs the pointer: every mouse message goes to the window, wherever the pointer is, until
// the window lets go of it with ReleaseMouse. Whenever the window loses the grab, by its
// ReleaseMouse or otherwise (another window grabs, the window goes away, another program
// takes the pointer, the keyboard focus leaves this program's windows), it gets
// CaptureLost, so that a drag that relies on the grab ends with it.
void CaptureMouse(Window& window);
// Lets go of the window's grab; a window that holds none lets go of nothing, so one window
// never ends another's drag.
void ReleaseMouse(Window& window);
// Gives the window the keyboard focus, in answer to the click being handled.
void SetKeyboardFocus(Window& window);
// The primary screen's size in pixels, as it is now (it can change while the program runs).
Point GetScreenSize();

const char* GetWindowTitle(const Window& window);

}  // namespace platform
