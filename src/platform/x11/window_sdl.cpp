// Popups over SDL2 windows, shaped, grabbed and restacked through Xlib.
//
// SDL draws the picture into the window. Without a compositing manager the colour key is
// an X shape built from the picture's non-white pixels, which show their own colours, no
// longer laid over white. With one, the window has a 32-bit
// visual and gets the picture with premultiplied alpha, and only its input shape follows
// the non-white pixels, so clicks on see-through parts reach the desktop. A move is held
// back until the window's next picture, so that the popup never shows its old picture at
// its new place.
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/numlock.h"
#include "platform/picture_change.h"
#include "platform/process.h"
#include "sdl_video.h"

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
    bool blended = false;  // a 32-bit visual whose alpha the compositing manager applies
    bool unshaped = false;  // blended: the shape has been lifted for the compositor
    std::vector<uint32_t> picture;  // the last picture shown, to skip unchanged repaints
    std::vector<uint8_t> mask;
    std::vector<XRectangle> shape;  // the rectangles of the mask the server last got
    int shapeKind = -1;             // which shape of the window they set; none yet
    // The last picture sent to the server, by the serial of its request, and whether the
    // server has since lost part of what the window shows.
    unsigned long putSerial = 0;
    PixelRect putArea;
    bool lost = false;
    std::vector<uint32_t> converted;  // the picture as the window's way of showing it wants it
    struct Timer {
        unsigned id;
        uint32_t interval;
        uint64_t due;
    };
    std::vector<Timer> timers;
};

namespace {

std::vector<std::unique_ptr<Window>> g_windows;
// The X window the last key or mouse event went to. SDL names the window it believes has
// the keyboard or the mouse, which lags behind or is none while the focus follows the
// pointer and the pointer jumps.
::Window g_eventTarget = 0;
Point g_eventPoint;  // where in that window a mouse event happened
Time g_eventTime = CurrentTime;  // the server time of the last key or button event

Window* g_captured = nullptr;  // the window that holds the pointer grab
unsigned long g_captureSerial = 0;  // events older than the grab do not end it
bool g_checkFocus = false;  // one of our windows lost the focus: see where it went
std::deque<Message> g_pending;  // messages made by the platform itself

struct CompositorQuery {
    bool running = false;
    VisualID argbVisual = 0;
};

// A compositing manager can end while the toy runs (or restart, as when its settings
// change). Until one owns the screen again, 32-bit popups are shaped as the others are,
// since the server would show their see-through pixels black.
bool g_bCompositorGone = false;
uint64_t g_nextCompositorCheck = 0;

Window* FindWindow(uint32_t sdlWindowId) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    for (auto& window : g_windows)
        if (window->sdl == sdl) return window.get();
    return nullptr;
}

Atom GetAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// A window that never takes the keyboard is, in the window manager's terms, one that has
// no input and no WM_TAKE_FOCUS protocol, so that a click on it leaves the focus alone.
void SetFocusProtocols(Window& window, bool takesFocus) {
    if (takesFocus) return;
    Atom protocols[] = {GetAtom(window.display, "WM_DELETE_WINDOW"), GetAtom(window.display, "_NET_WM_PING")};
    XSetWMProtocols(window.display, window.xid, protocols, 2);
}

void SetInputHint(Window& window, bool input) {
    XWMHints* hints = XGetWMHints(window.display, window.xid);
    XWMHints fresh{};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= InputHint;
    target->input = input ? True : False;
    XSetWMHints(window.display, window.xid, target);
    if (hints) XFree(hints);
}

// Desktops match a window to its menu entry (the entry's StartupWMClass) by the class,
// which is the program's for every popup; the titles tell the popups apart.
void SetProgramClass(Window& window) {
    char name[] = "zephra", className[] = "Zephra";
    XClassHint hint;
    hint.res_name = name;
    hint.res_class = className;
    XSetClassHint(window.display, window.xid, &hint);
}

// A user time of zero tells the window manager not to give the window the focus on mapping.
void SetZeroUserTime(Window& window) {
    Atom userTime = XInternAtom(window.display, "_NET_WM_USER_TIME", False);
    long zero = 0;
    XChangeProperty(window.display, window.xid, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&zero), 1);
}

void SetCardinals(Display* display, ::Window xid, const char* property, const long* values, int count) {
    XChangeProperty(display, xid, GetAtom(display, property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

// Compositors cast a rectangular shadow under every window they do not know better; a
// popup whose picture is the car must cast none. picom reads _COMPTON_SHADOW on the
// outermost window and, in its usual configuration, skips windows that draw their own
// frame (_GTK_FRAME_EXTENTS); xcompmgr casts none under windows with an alpha channel.
void SetNoShadow(Display* display, ::Window xid) {
    const long none = 0;
    SetCardinals(display, xid, "_COMPTON_SHADOW", &none, 1);
}

void SetShadowHints(Window& window) {
    const long noFrame[4] = {0, 0, 0, 0};
    SetCardinals(window.display, window.xid, "_GTK_FRAME_EXTENTS", noFrame, 4);
    SetNoShadow(window.display, window.xid);
}

// A window manager that puts the popup into a frame makes the frame the outermost window.
void SetFrameNoShadow(Window& window) {
    ::Window xid = window.xid, root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(window.display, xid, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        xid = parent;
    }
    if (xid != window.xid) SetNoShadow(window.display, xid);
}

// A desktop toy belongs on every workspace. Set before mapping, the window manager takes
// these as the window's first states.
void SetSticky(Window& window) {
    Atom sticky = GetAtom(window.display, "_NET_WM_STATE_STICKY");
    XChangeProperty(window.display, window.xid, GetAtom(window.display, "_NET_WM_STATE"), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<unsigned char*>(&sticky), 1);
    const long everyDesktop = 0xFFFFFFFF;
    SetCardinals(window.display, window.xid, "_NET_WM_DESKTOP", &everyDesktop, 1);
}

void ShowWithoutActivating(Window& window) {
    SetSticky(window);
    // Without a window manager SDL hands the focus to every window it maps; give it back.
    ::Window focus = 0;
    int revert = RevertToPointerRoot;
    XGetInputFocus(window.display, &focus, &revert);
    SDL_ShowWindow(window.sdl);
    ::Window now = 0;
    int nowRevert = 0;
    XGetInputFocus(window.display, &now, &nowRevert);
    if (now != focus) XSetInputFocus(window.display, focus, revert, CurrentTime);
    window.shown = true;
}

void ApplyOrder(Window& window) {
    if (window.order == ZOrder::Topmost) SDL_SetWindowAlwaysOnTop(window.sdl, SDL_TRUE);
    if (window.order == ZOrder::NotTopmost) SDL_SetWindowAlwaysOnTop(window.sdl, SDL_FALSE);
    XRaiseWindow(window.display, window.xid);
    window.orderApplied = true;
}

void ApplyMove(Window& window) {
    if (!window.moved) return;
    XMoveWindow(window.display, window.xid, window.x, window.y);
    window.moved = false;
}

void SetMaskBit(uint8_t* bits, int x, uint32_t pixel) {
    const uint8_t bit = uint8_t(1u << (x & 7));
    if ((pixel & 0x00FFFFFFu) != 0x00FFFFFFu)
        bits[x >> 3] |= bit;
    else
        bits[x >> 3] &= uint8_t(~bit);
}

const uint32_t* Row(const uint32_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitchBytes);
}

// One bit per pixel, least significant bit first, rows padded to whole bytes; only the
// rows and columns of the area are worked out again.
void UpdateShapeMask(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                     const PixelRect& area) {
    const int rowBytes = (width + 7) / 8;
    window.mask.resize(size_t(rowBytes) * height);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint8_t* bits = window.mask.data() + size_t(y) * rowBytes;
        int x = area.left;
        for (; x < area.right && (x & 7); ++x) SetMaskBit(bits, x, row[x]);
        // Whole bytes at a time, which the compiler turns into vector code.
        for (; x + 8 <= area.right; x += 8) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k) byte |= uint8_t(((row[x + k] & 0x00FFFFFFu) != 0x00FFFFFFu) << k);
            bits[x >> 3] = byte;
        }
        for (; x < area.right; ++x) SetMaskBit(bits, x, row[x]);
    }
}

// The runs of set bits along a row of the mask, as one-row rectangles.
void AddRowRuns(const uint8_t* bits, int rowBytes, short y, std::vector<XRectangle>& out) {
    bool inside = false;
    int start = 0;
    for (int i = 0; i < rowBytes; ++i) {
        const uint8_t byte = bits[i];
        if (byte == (inside ? 0xFF : 0x00)) continue;
        for (int k = 0; k < 8; ++k) {
            if (bool(byte >> k & 1) == inside) continue;
            const int x = i * 8 + k;
            if (inside) out.push_back({short(start), y, static_cast<unsigned short>(x - start), 1});
            start = x;
            inside = !inside;
        }
    }
    if (inside) out.push_back({short(start), y, static_cast<unsigned short>(rowBytes * 8 - start), 1});
}

// The mask as rectangles in the bands the server keeps regions in: a row whose runs are
// those of the row above widens its band instead of starting one.
void ShapeRectangles(const std::vector<uint8_t>& mask, int rowBytes, int height, std::vector<XRectangle>& out) {
    out.clear();
    size_t band = 0;  // the first rectangle of the last band
    for (int y = 0; y < height; ++y) {
        const size_t row = out.size();
        AddRowRuns(mask.data() + size_t(y) * rowBytes, rowBytes, short(y), out);
        const size_t runs = out.size() - row, bandRuns = row - band;
        const bool sameRuns = row > band && runs == bandRuns && out[band].y + out[band].height == y &&
                              std::equal(out.begin() + std::ptrdiff_t(row), out.end(), out.begin() + std::ptrdiff_t(band),
                                         [](const XRectangle& a, const XRectangle& b) {
                                             return a.x == b.x && a.width == b.width;
                                         });
        if (sameRuns) {
            out.resize(row);
            for (size_t i = band; i < row; ++i) ++out[i].height;
        } else if (runs > 0) {
            band = row;
        }
    }
}

bool SameRectangles(const std::vector<XRectangle>& a, const std::vector<XRectangle>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(XRectangle)) == 0;
}

// Sends the mask as the window's shape of the kind, unless the server has it already. As
// banded rectangles it is a request of a few kilobytes the server takes as it is; a mask
// too ragged for one request goes as a bitmap, which the server must scan.
void ApplyShape(Window& window, int kind, int width, int height) {
    const int rowBytes = (width + 7) / 8;
    std::vector<XRectangle> rectangles;
    ShapeRectangles(window.mask, rowBytes, height, rectangles);
    if (kind == window.shapeKind && SameRectangles(rectangles, window.shape)) return;
    const long extended = XExtendedMaxRequestSize(window.display);
    const long requestWords = extended > 0 ? extended : XMaxRequestSize(window.display);
    if (4 + 2 * long(rectangles.size()) <= requestWords) {
        XShapeCombineRectangles(window.display, window.xid, kind, 0, 0, rectangles.data(), int(rectangles.size()),
                                ShapeSet, YXBanded);
    } else {
        Pixmap bitmap = XCreateBitmapFromData(window.display, window.xid,
                                              reinterpret_cast<const char*>(window.mask.data()), unsigned(width),
                                              unsigned(height));
        XShapeCombineMask(window.display, window.xid, kind, 0, 0, bitmap, ShapeSet);
        XFreePixmap(window.display, bitmap);
    }
    window.shape = std::move(rectangles);
    window.shapeKind = kind;
}

// The picture's colours are laid over white: c = k·a + 255·(1 − a) for a colour k of
// coverage a. The compositor wants k·a, which is c − (255 − a).
void PremultiplyOverWhite(const uint32_t* pixels, int width, int height, int pitchBytes, const PixelRect& area,
                          std::vector<uint32_t>& out) {
    out.resize(size_t(width) * height);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint32_t* to = out.data() + size_t(y) * width;
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t pixel = row[x], alpha = pixel >> 24, lift = 255 - alpha;
            uint32_t result = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t channel = (pixel >> shift) & 0xFF;
                result |= (channel > lift ? channel - lift : 0) << shift;
            }
            to[x] = result;
        }
    }
}

// A shape shows a pixel whole or not at all, so a pixel it keeps shows its own colour
// rather than the white it was laid over: k = (c − (255 − a)) / a.
void UnblendFromWhite(const uint32_t* pixels, int width, int height, int pitchBytes, const PixelRect& area,
                      std::vector<uint32_t>& out) {
    out.resize(size_t(width) * height);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = Row(pixels, pitchBytes, y);
        uint32_t* to = out.data() + size_t(y) * width;
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t pixel = row[x], alpha = pixel >> 24, lift = 255 - alpha;
            if (alpha == 0 || alpha == 255) {
                to[x] = pixel;
                continue;
            }
            uint32_t result = 0xFFu << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t channel = (pixel >> shift) & 0xFF;
                const uint32_t own = channel > lift ? ((channel - lift) * 255 + alpha / 2) / alpha : 0;
                result |= std::min(own, 255u) << shift;
            }
            // Still a pixel of the shape: a colour that comes out white keeps its picture's.
            to[x] = (result & 0x00FFFFFFu) == 0x00FFFFFFu ? pixel : result;
        }
    }
}

bool Composited(const Window& window) { return window.blended && !g_bCompositorGone; }

std::string CompositorSelection(Display* display) {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    return name;
}

// Once a second at most: asking who owns the selection is a round trip to the server.
void WatchCompositor() {
    const uint64_t now = SDL_GetTicks64();
    if (now < g_nextCompositorCheck) return;
    g_nextCompositorCheck = now + 1000;
    Display* display = nullptr;
    for (auto& window : g_windows)
        if (window->blended) display = window->display;
    if (!display) return;
    static const Atom selection = GetAtom(display, CompositorSelection(display).c_str());
    const bool gone = XGetSelectionOwner(display, selection) == None;
    if (gone == g_bCompositorGone) return;
    g_bCompositorGone = gone;
    for (auto& window : g_windows) {
        if (!window->blended) continue;
        window->picture.clear();  // shown again the other way at the next paint
        window->unshaped = false;
        window->invalid = true;
    }
}

// The area of the picture converted into the window's surface.
void Convert(SDL_Surface& surface, const uint32_t* pixels, int pitchBytes, uint32_t format, const PixelRect& area) {
    const int bytes = SDL_BYTESPERPIXEL(surface.format->format);
    SDL_ConvertPixels(area.Width(), area.Height(), format, Row(pixels, pitchBytes, area.top) + area.left, pitchBytes,
                      surface.format->format,
                      static_cast<uint8_t*>(surface.pixels) + size_t(area.top) * surface.pitch + size_t(area.left) * bytes,
                      surface.pitch);
}

void ShowShaped(Window& window, SDL_Surface& surface, const uint32_t* pixels, int width, int height,
                int pitchBytes, const PixelRect& area) {
    ApplyShape(window, ShapeBounding, width, height);
    UnblendFromWhite(pixels, width, height, pitchBytes, area, window.converted);
    Convert(surface, window.converted.data(), width * 4, SDL_PIXELFORMAT_RGB888, area);
}

void ShowBlended(Window& window, SDL_Surface& surface, const uint32_t* pixels, int width, int height,
                 int pitchBytes, const PixelRect& area) {
    ApplyShape(window, ShapeInput, width, height);
    PremultiplyOverWhite(pixels, width, height, pitchBytes, area, window.converted);
    Convert(surface, window.converted.data(), width * 4, SDL_PIXELFORMAT_ARGB8888, area);
}

void KeepPicture(Window& window, const uint32_t* pixels, int width, int pitchBytes, const PixelRect& area) {
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(window.picture.data() + size_t(y) * width + area.left, Row(pixels, pitchBytes, y) + area.left,
                    size_t(area.Width()) * 4);
}

unsigned KeypadKey(SDL_Keycode code, bool numLock) {
    struct KeypadEntry {
        SDL_Keycode code;
        unsigned withNumLock, withoutNumLock;
    };
    static constexpr KeypadEntry table[] = {
        {SDLK_KP_0, key::Numpad0, key::Insert},   {SDLK_KP_1, key::Numpad1, key::End},
        {SDLK_KP_2, key::Numpad2, key::Down},     {SDLK_KP_3, key::Numpad3, key::PageDown},
        {SDLK_KP_4, key::Numpad4, key::Left},     {SDLK_KP_5, key::Numpad5, key::Clear},
        {SDLK_KP_6, key::Numpad6, key::Right},    {SDLK_KP_7, key::Numpad7, key::Home},
        {SDLK_KP_8, key::Numpad8, key::Up},       {SDLK_KP_9, key::Numpad9, key::PageUp},
        {SDLK_KP_PERIOD, key::Decimal, key::Delete},
    };
    for (const KeypadEntry& entry : table)
        if (entry.code == code) return numLock ? entry.withNumLock : entry.withoutNumLock;
    return 0;
}

unsigned VirtualKey(const SDL_Keysym& keysym) {
    const SDL_Keycode code = keysym.sym;
    if (code >= SDLK_a && code <= SDLK_z) return unsigned('A' + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return unsigned('0' + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return key::F1 + unsigned(code - SDLK_F1);
    if ((code >= SDLK_KP_1 && code <= SDLK_KP_0) || code == SDLK_KP_PERIOD)
        // The keypad's meaning follows the real Num Lock light, which SDL does not track
        // when another program switches it.
        return KeypadKey(code, IsNumLockOn());
    switch (code) {
    case SDLK_BACKSPACE: return key::Back;
    case SDLK_TAB: return key::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key::Return;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::Control;
    case SDLK_LALT: case SDLK_RALT: return key::Alt;
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_SPACE: return key::Space;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    case SDLK_KP_MULTIPLY: return key::Multiply;
    case SDLK_KP_PLUS: return key::Add;
    case SDLK_KP_MINUS: return key::Subtract;
    case SDLK_KP_DIVIDE: return key::Divide;
    case SDLK_NUMLOCKCLEAR: return key::NumLock;
    default: return 0;
    }
}

MessageType ButtonMessage(uint8_t button, bool down, bool doubleClick) {
    switch (button) {
    case SDL_BUTTON_RIGHT:
        return !down ? MessageType::RightButtonUp
                     : doubleClick ? MessageType::RightButtonDoubleClick : MessageType::RightButtonDown;
    case SDL_BUTTON_MIDDLE:
        return !down ? MessageType::MiddleButtonUp
                     : doubleClick ? MessageType::MiddleButtonDoubleClick : MessageType::MiddleButtonDown;
    default:
        return !down ? MessageType::LeftButtonUp
                     : doubleClick ? MessageType::LeftButtonDoubleClick : MessageType::LeftButtonDown;
    }
}

Window* FindWindowByXid(::Window xid) {
    for (auto& window : g_windows)
        if (window->xid == xid) return window.get();
    return nullptr;
}

// Not owner events: the release comes to this window even over our other popup.
bool Grab(Window& window) {
    g_captureSerial = NextRequest(window.display);
    const unsigned events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    return XGrabPointer(window.display, window.xid, False, events, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
}

void LoseCapture() {
    Window* window = g_captured;
    if (!window) return;
    g_captured = nullptr;
    XUngrabPointer(window->display, CurrentTime);
    g_pending.push_back(Message{window, MessageType::CaptureLost});
}

// The grab is gone when the server ends it (the window stops being viewable) or when the
// keyboard focus moves to a window of another program. Focus that follows the pointer
// (PointerRoot, as on a server without a window manager) moves with every drag.
void WatchCapture(const XEvent& event) {
    if (!g_captured) return;
    switch (event.type) {
    case LeaveNotify:
    case EnterNotify:
        if (event.xcrossing.mode == NotifyUngrab && event.xany.serial >= g_captureSerial) LoseCapture();
        break;
    case UnmapNotify:
        if (event.xunmap.window == g_captured->xid) LoseCapture();
        break;
    case FocusOut: g_checkFocus = true; break;
    default: break;
    }
}

// Whether a button's release waits in our queue: a quick click's release may be read
// before the program has handled its press.
bool ReleaseWaiting() {
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP) > 0;
}

// SDL lets go of the pointer whenever one of its windows gains or loses the focus, as when
// a click hands the keys to the panel. The grab is taken again, unless the buttons were
// let go in between: then the release either waits in our queue and ends the press as
// usual, or it went elsewhere.
void Regrab() {
    if (!g_captured) return;
    Display* display = g_captured->display;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    XQueryPointer(display, g_captured->xid, &root, &child, &rootX, &rootY, &x, &y, &buttons);
    if (buttons & (Button1Mask | Button2Mask | Button3Mask)) {
        if (!Grab(*g_captured)) LoseCapture();
    } else if (!ReleaseWaiting()) {
        LoseCapture();
    }
}

void CheckFocus() {
    if (!g_checkFocus) return;
    g_checkFocus = false;
    if (!g_captured) return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(g_captured->display, &focus, &revert);
    if (focus != None && focus != PointerRoot && !FindWindowByXid(focus)) LoseCapture();
}

void NoteEventTarget(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    WatchCapture(event);
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        g_eventTarget = event.xkey.window;
        g_eventTime = event.xkey.time;
        break;
    case ButtonPress:
    case ButtonRelease:
        g_eventTarget = event.xbutton.window;
        g_eventPoint = {event.xbutton.x, event.xbutton.y};
        g_eventTime = event.xbutton.time;
        break;
    case MotionNotify:
        g_eventTarget = event.xmotion.window;
        g_eventPoint = {event.xmotion.x, event.xmotion.y};
        break;
    case ReparentNotify:
        if (Window* window = FindWindowByXid(event.xreparent.window)) SetFrameNoShadow(*window);
        break;
    case Expose:
        // A shape that grows exposes the window where it grew, as the server works through
        // the shape's request; the picture sent right after it covers that already.
        if (Window* window = FindWindowByXid(event.xexpose.window)) {
            const XExposeEvent& e = event.xexpose;
            const PixelRect& put = window->putArea;
            const bool covered = e.serial < window->putSerial && e.x >= put.left && e.y >= put.top &&
                                 e.x + e.width <= put.right && e.y + e.height <= put.bottom;
            window->lost = window->lost || !covered;
        }
        break;
    default: break;
    }
}

// The window an input event was meant for.
Window* TargetWindow(uint32_t sdlWindowId) {
    Window* window = FindWindowByXid(g_eventTarget);
    return window ? window : FindWindow(sdlWindowId);
}

unsigned Modifiers(uint16_t sdl) {
    unsigned modifiers = 0;
    if (sdl & KMOD_SHIFT) modifiers |= MOD_SHIFT;
    if (sdl & KMOD_CTRL) modifiers |= MOD_CONTROL;
    if (sdl & KMOD_ALT) modifiers |= MOD_ALT;
    return modifiers;
}

// Turns one SDL event into a message; false for events that carry none.
bool Translate(const SDL_Event& event, Message& message) {
    switch (event.type) {
    case SDL_QUIT:
        message = Message{nullptr, MessageType::Quit};
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window* window = TargetWindow(event.key.windowID);
        unsigned code = VirtualKey(event.key.keysym);
        if (!window || code == 0) return false;
        message = Message{window, event.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp, code};
        message.modifiers = Modifiers(event.key.keysym.mod);
        return true;
    }
    case SDL_TEXTINPUT: {
        Window* window = TargetWindow(event.text.windowID);
        if (!window) return false;
        message = Message{window, MessageType::TextInput};
        static_assert(sizeof(message.text) >= sizeof(event.text.text));
        std::memcpy(message.text, event.text.text, sizeof(event.text.text));
        message.text[sizeof(message.text) - 1] = 0;
        return true;
    }
    case SDL_MOUSEWHEEL: {
        Window* window = TargetWindow(event.wheel.windowID);
        if (!window || event.wheel.y == 0) return false;
        message = Message{window, MessageType::MouseWheel, 0, g_eventPoint.x, g_eventPoint.y};
        message.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        message.modifiers = Modifiers(uint16_t(SDL_GetModState()));
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Window* window = TargetWindow(event.button.windowID);
        if (!window) return false;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const bool doubleClick = window->windowClass.doubleClicks && event.button.clicks % 2 == 0;
        message = Message{window, ButtonMessage(event.button.button, down, doubleClick), 0, g_eventPoint.x,
                          g_eventPoint.y};
        message.modifiers = Modifiers(uint16_t(SDL_GetModState()));
        return true;
    }
    case SDL_MOUSEMOTION: {
        Window* window = TargetWindow(event.motion.windowID);
        if (!window) return false;
        // SDL may read motion through the input extension, which the core-event note above
        // does not see: its own position holds whenever X and SDL agree on the window.
        const Point point = window == FindWindow(event.motion.windowID) ? Point{event.motion.x, event.motion.y}
                                                                         : g_eventPoint;
        message = Message{window, MessageType::MouseMove, 0, point.x, point.y};
        return true;
    }
    case SDL_SYSWMEVENT:
        NoteEventTarget(*event.syswm.msg);
        return false;
    case SDL_WINDOWEVENT: {
        Window* window = FindWindow(event.window.windowID);
        if (!window) return false;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            Regrab();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && window->lost) {
            // The server lost what the window showed: the next paint draws it again.
            window->lost = false;
            window->invalid = true;
            window->picture.clear();
        }
        if (event.window.event != SDL_WINDOWEVENT_CLOSE) return false;
        message = Message{window, MessageType::Close};
        return true;
    }
    default:
        return false;
    }
}

bool NextTimer(Message& message) {
    const uint64_t now = SDL_GetTicks64();
    for (auto& window : g_windows)
        for (auto& timer : window->timers)
            if (timer.due <= now) {
                // Like any desktop timer, late ticks are merged into one.
                timer.due = now + timer.interval;
                message = Message{window.get(), MessageType::Timer, timer.id};
                return true;
            }
    return false;
}

bool NextPaint(Message& message) {
    for (auto& window : g_windows)
        if (window->invalid) {
            window->invalid = false;
            message = Message{window.get(), MessageType::Paint};
            return true;
        }
    return false;
}

bool NextPending(Message& message) {
    if (g_pending.empty()) return false;
    message = g_pending.front();
    g_pending.pop_front();
    return true;
}

// SDL's pump makes a handful of calls into the server's connection, each a read that
// mostly finds nothing, and the loop comes by here a few hundred times a second. So SDL
// pumps when the server has sent something or a wait ended for it, and every few
// milliseconds anyway for what SDL does on its own time (a focus change it holds back).
bool g_pumpDue = true;
uint64_t g_lastPump = 0;
constexpr uint64_t SDL_OWN_TIME_MS = 20;

Display* SharedDisplay() { return g_windows.empty() ? nullptr : g_windows.front()->display; }

// One read of the connection, which also queues what it brought.
bool ServerHasNews() {
    Display* display = SharedDisplay();
    return !display || XEventsQueued(display, QueuedAfterReading) > 0;
}

bool NextEvent(SDL_Event& event) {
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    const uint64_t now = SDL_GetTicks64();
    if (!g_pumpDue && now < g_lastPump + SDL_OWN_TIME_MS && !ServerHasNews()) return false;
    g_pumpDue = false;
    g_lastPump = now;
    SDL_PumpEvents();
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// Waits on the server's connection itself: SDL's own wait pumps before and after.
void WaitOnConnection(Display* display, double seconds) {
    // The requests go out, and what has come in, also into the connection's own queue
    // while a reply was awaited, is queued where the pump finds it.
    if (XPending(display) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        g_pumpDue = true;
        return;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    const timespec timeout{time_t(nanoseconds.count() / 1000000000), long(nanoseconds.count() % 1000000000)};
    // News, or a signal: the pump looks either way.
    if (ppoll(&connection, 1, &timeout, nullptr) != 0) g_pumpDue = true;
}

const CompositorQuery& QueryCompositor() {
    static const CompositorQuery query = [] {
        CompositorQuery result;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return result;
        XVisualInfo visual{};
        if (XGetSelectionOwner(display, GetAtom(display, CompositorSelection(display).c_str())) != None &&
            XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual)) {
            result.running = true;
            result.argbVisual = visual.visualid;
        }
        XCloseDisplay(display);
        return result;
    }();
    return query;
}

int WindowDepth(Display* display, ::Window xid) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, xid, &attributes) ? attributes.depth : 0;
}

}  // namespace

bool HasCompositingManager() { return QueryCompositor().running; }

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y,
                          int width, int height) {
    if (!StartVideo()) return nullptr;
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                         SDL_WINDOW_UTILITY | SDL_WINDOW_HIDDEN;
    const CompositorQuery& compositor = QueryCompositor();
    if (compositor.running) {
        char visual[32];
        std::snprintf(visual, sizeof visual, "0x%lx", static_cast<unsigned long>(compositor.argbVisual));
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual);
    }
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    if (compositor.running) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!sdl) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->title = title;
    window->sdl = sdl;
    window->display = info.info.x11.display;
    window->xid = info.info.x11.window;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->blended = WindowDepth(window->display, window->xid) == 32;
    SetInputHint(*window, windowClass.takesFocus);
    SetFocusProtocols(*window, windowClass.takesFocus);
    SetProgramClass(*window);
    SetZeroUserTime(*window);
    SetShadowHints(*window);
    // Nothing shows until the first picture gives the window its shape.
    XShapeCombineRectangles(window->display, window->xid, ShapeBounding, 0, 0, nullptr, 0, ShapeSet,
                            Unsorted);
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

long DefaultWindowProcedure(Window&, const Message&) { return 0; }

void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height) {
    if (width != window.width || height != window.height) {
        SDL_SetWindowSize(window.sdl, width, height);
        window.width = width;
        window.height = height;
    }
    if (x != window.x || y != window.y) {
        window.x = x;
        window.y = y;
        window.moved = true;
    }
    if (!window.shown) {
        ApplyMove(window);
        ShowWithoutActivating(window);
    }
    if (!window.orderApplied || order != window.order) {
        window.order = order;
        ApplyOrder(window);
    }
}

void InvalidateWindow(Window& window) { window.invalid = true; }

void SetWindowAlpha(Window& window, uint8_t alpha) {
    if (alpha == window.alpha) return;
    SDL_SetWindowOpacity(window.sdl, alpha / 255.0f);
    window.alpha = alpha;
}

void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed) {
    const bool sameSize = window.picture.size() == size_t(width) * height;
    if (!sameSize) {
        // A new window, a lost picture or another way of showing it: everything again.
        window.picture.assign(size_t(width) * height, 0);
        window.mask.clear();
        window.shapeKind = -1;
    }
    const PixelRect whole{0, 0, width, height};
    const PixelRect area =
        sameSize ? ChangedPart(pixels, pitchBytes, window.picture.data(), width * 4,
                               changed ? Clip(*changed, width, height) : whole)
                 : whole;
    const bool same = area.Empty();
    if (same && !window.moved) return;
    ApplyMove(window);
    if (!same) {
        UpdateShapeMask(window, pixels, width, height, pitchBytes, area);
        if (SDL_Surface* surface = SDL_GetWindowSurface(window.sdl)) {
            const PixelRect shown = Clip(area, surface->w, surface->h);
            if (Composited(window))
                ShowBlended(window, *surface, pixels, width, height, pitchBytes, shown);
            else
                ShowShaped(window, *surface, pixels, width, height, pitchBytes, shown);
            const SDL_Rect rect{shown.left, shown.top, shown.Width(), shown.Height()};
            if (!shown.Empty()) {
                window.putSerial = NextRequest(window.display);
                window.putArea = shown;
                SDL_UpdateWindowSurfaceRects(window.sdl, &rect, 1);
            }
        }
        if (Composited(window) && !window.unshaped) {
            // The picture is in place: lift the shape the window was created or last shown with.
            XShapeCombineMask(window.display, window.xid, ShapeBounding, 0, 0, None, ShapeSet);
            window.unshaped = true;
        }
        KeepPicture(window, pixels, width, pitchBytes, area);
    }
    XFlush(window.display);
}

void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds) {
    KillWindowTimer(window, id);
    constexpr unsigned TIMER_MINIMUM_MS = 10;
    const uint32_t interval = std::max(TIMER_MINIMUM_MS, milliseconds);
    window.timers.push_back({id, interval, SDL_GetTicks64() + interval});
}

void KillWindowTimer(Window& window, unsigned id) {
    std::erase_if(window.timers, [id](const Window::Timer& timer) { return timer.id == id; });
}

bool PeekMessage(Message& message) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (IsQuitRequested()) {
        message = Message{nullptr, MessageType::Quit};
        return true;
    }
    if (NextPending(message)) return true;
    SDL_Event event;
    while (NextEvent(event)) {
        if (Translate(event, message)) return true;
        if (NextPending(message)) return true;
    }
    CheckFocus();
    WatchCompositor();
    if (NextPending(message) || NextTimer(message) || NextPaint(message)) return true;
    for (auto& window : g_windows)
        if (window->moved) {
            ApplyMove(*window);
            XFlush(window->display);
        }
    return false;
}

long DispatchMessage(const Message& message) {
    if (!message.window || !message.window->windowClass.procedure) return 0;
    return message.window->windowClass.procedure(*message.window, message);
}

void WaitMessage(double seconds) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const uint64_t now = SDL_GetTicks64();
    double wait = seconds;
    for (auto& window : g_windows) {
        if (window->invalid) return;
        for (auto& timer : window->timers)
            wait = std::min(wait, timer.due > now ? (timer.due - now) / 1000.0 : 0.0);
    }
    if (wait <= 0) return;
    if (Display* display = SharedDisplay()) {
        WaitOnConnection(display, wait);
        return;
    }
    const int milliseconds = int(wait * 1000.0);
    if (milliseconds > 0) {
        SDL_WaitEventTimeout(nullptr, milliseconds);
        return;
    }
    // SDL waits in whole milliseconds; the last fraction is slept, not spun.
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

Point GetCursorPosition() {
    // SDL keeps the global position from the input events it has seen, which can lag
    // behind the pointer; the server knows where it is.
    Point point;
    if (g_windows.empty()) {
        SDL_GetGlobalMouseState(&point.x, &point.y);
        return point;
    }
    Display* display = g_windows.front()->display;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &point.x, &point.y, &windowX, &windowY,
                  &mask);
    return point;
}

void SetCursorPosition(Point position) { SDL_WarpMouseGlobal(position.x, position.y); }

void CaptureMouse(Window& window) {
    if (g_captured == &window) return;
    LoseCapture();
    if (Grab(window)) {
        g_captured = &window;
        return;
    }
    // No grab, no sure release: the drag ends now rather than never.
    g_pending.push_back(Message{&window, MessageType::CaptureLost});
}

void ReleaseMouse(Window& window) {
    if (g_captured != &window) return;
    LoseCapture();
    XFlush(window.display);
}

void SetKeyboardFocus(Window& window) {
    if (!window.shown) return;
    XSetInputFocus(window.display, window.xid, RevertToParent, g_eventTime);
    XFlush(window.display);
}

Point GetScreenSize() {
    // The root window is the screen, whatever the monitors (none, as a server may report
    // them) and whatever size it took since SDL started.
    if (Display* display = SharedDisplay()) {
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth) &&
            width > 0 && height > 0)
            return {int(width), int(height)};
    }
    SDL_Rect bounds{0, 0, 1024, 768};
    if (StartVideo() && SDL_GetDisplayBounds(0, &bounds) != 0) bounds = {0, 0, 1024, 768};
    return {bounds.w, bounds.h};
}

const char* GetWindowTitle(const Window& window) { return window.title.c_str(); }

}  // namespace platform
