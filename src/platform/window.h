// Borderless, topmost, colour-keyed popup windows, their messages and the message queue.
//
// Each window belongs to a class whose procedure receives the window's messages; the
// procedure ends in DefaultWindowProcedure for whatever it does not handle. White is the
// transparent colour of every popup: only the non-white pixels of its picture are on screen.
#pragma once

#include <cstdint>

#include "platform/keys.h"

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
    MouseWheel,  // wheel: notches, positive away from the user; x, y: client coordinates
    TextInput,   // text: the typed characters, UTF-8
    Timer,  // key: the timer's identifier
    Quit,   // the session or a signal asks the program to end; window is null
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

// Shows a picture of 32-bit pixels (x8r8g8b8, rows top-down). Only its non-white pixels
// are on screen, and only they receive the mouse.
void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes);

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
// Mouse messages keep coming to the window while a button is held outside it.
void CaptureMouse(Window& window);
void ReleaseMouse();
Point GetScreenSize();

const char* GetWindowTitle(const Window& window);

}  // namespace platform
