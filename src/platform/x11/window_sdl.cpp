// Popups over SDL2 windows and their messages: creation, placing, painting, timers, the
// wait on the server's connection, and the translation of SDL's events.
//
// SDL draws the picture into the window. Without a compositing manager the colour key is
// an X shape built from the picture's non-white pixels, which show their own colours, no
// longer laid over white. With one, the window has a 32-bit visual and gets the picture
// with premultiplied alpha, and only its input shape follows the non-white pixels, so
// clicks on see-through parts reach the desktop (window_shape_x11.cpp). A move is held
// back until the window's next picture, so that the popup never shows its old picture at
// its new place. The window manager's hints are in window_hints_x11.cpp, the pointer grab
// in pointer_grab_x11.cpp, the compositor in compositor_x11.cpp.
#include "window_x11.h"

#include <SDL_syswm.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/picture_change.h"
#include "platform/process.h"
#include "sdl_video.h"
#include "wait_sources.h"

namespace platform {

namespace x11 {

std::vector<std::unique_ptr<Window>> g_windows;
std::deque<Message> g_pending;

Atom GetAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

Window* FindWindowByXid(::Window xid) {
    for (auto& window : g_windows)
        if (window->xid == xid) return window.get();
    return nullptr;
}

}  // namespace x11

using namespace x11;

namespace {

// The X window the last key or mouse event went to. SDL names the window it believes has
// the keyboard or the mouse, which lags behind or is none while the focus follows the
// pointer and the pointer jumps.
::Window g_eventTarget = 0;
Point g_eventPoint;              // where in that window a mouse event happened
Time g_eventTime = CurrentTime;  // the server time of the last key or button event
// Where the pointer was when the program last asked; none until it asks.
std::optional<Point> g_pointer;

// How far from a blended popup the pointer must be for its input shape to wait: more than
// a quick pointer moves between two frames.
constexpr int INPUT_SHAPE_REACH = 64;

Window* FindWindow(uint32_t sdlWindowId) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    for (auto& window : g_windows)
        if (window->sdl == sdl) return window.get();
    return nullptr;
}

void ApplyMove(Window& window) {
    if (!window.moved) return;
    XMoveWindow(window.display, window.xid, window.x, window.y);
    window.moved = false;
}

// The area of the picture converted into the window's surface.
void Convert(SDL_Surface& surface, const uint32_t* pixels, int pitchBytes, uint32_t format, const PixelRect& area) {
    const int bytes = SDL_BYTESPERPIXEL(surface.format->format);
    SDL_ConvertPixels(
        area.Width(), area.Height(), format, Row(pixels, pitchBytes, area.top) + area.left, pitchBytes,
        surface.format->format,
        static_cast<uint8_t*>(surface.pixels) + size_t(area.top) * surface.pitch + size_t(area.left) * bytes,
        surface.pitch);
}

using PixelTransform = void (*)(const uint32_t* pixels, int pitchBytes, const PixelRect& area, uint32_t* out,
                                int outPitchBytes);

// Writes the area of the picture into the window's surface, as the transform makes it in
// the format: straight into a surface of that format, else through a copy SDL converts.
void Show(Window& window, SDL_Surface& surface, const uint32_t* pixels, int width, int height, int pitchBytes,
          const PixelRect& area, uint32_t format, PixelTransform transform) {
    if (surface.format->format == format) {
        transform(pixels, pitchBytes, area, static_cast<uint32_t*>(surface.pixels), surface.pitch);
        return;
    }
    window.converted.resize(size_t(width) * height);
    transform(pixels, pitchBytes, area, window.converted.data(), width * 4);
    Convert(surface, window.converted.data(), width * 4, format, area);
}

void ShowShaped(Window& window, SDL_Surface& surface, const uint32_t* pixels, int width, int height, int pitchBytes,
                const PixelRect& area) {
    window.inputShapeDue = false;
    ApplyShape(window, ShapeBounding, width, height);
    Show(window, surface, pixels, width, height, pitchBytes, area, SDL_PIXELFORMAT_RGB888, UnblendFromWhite);
}

bool PointerNear(const Window& window) {
    if (!g_pointer) return true;
    return g_pointer->x >= window.x - INPUT_SHAPE_REACH && g_pointer->x < window.x + window.width + INPUT_SHAPE_REACH &&
           g_pointer->y >= window.y - INPUT_SHAPE_REACH && g_pointer->y < window.y + window.height + INPUT_SHAPE_REACH;
}

// The input shape only decides where the pointer's events go, and a compositing manager
// takes every new one far more dearly than a new picture (a turning car makes one with
// each picture): while the pointer is away from the popup, the shape waits for it.
void ApplyInputShape(Window& window) {
    window.inputShapeDue = !PointerNear(window);
    if (!window.inputShapeDue) ApplyShape(window, ShapeInput, window.maskWidth, window.maskHeight);
}

void ShowBlended(Window& window, SDL_Surface& surface, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect& area) {
    ApplyInputShape(window);
    Show(window, surface, pixels, width, height, pitchBytes, area, SDL_PIXELFORMAT_ARGB8888, PremultiplyOverWhite);
}

void KeepPicture(Window& window, const uint32_t* pixels, int width, int pitchBytes, const PixelRect& area) {
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(window.picture.data() + size_t(y) * width + area.left, Row(pixels, pitchBytes, y) + area.left,
                    size_t(area.Width()) * 4);
}

MessageType ButtonMessage(uint8_t button, bool down, bool doubleClick) {
    switch (button) {
    case SDL_BUTTON_RIGHT:
        return !down         ? MessageType::RightButtonUp
               : doubleClick ? MessageType::RightButtonDoubleClick
                             : MessageType::RightButtonDown;
    case SDL_BUTTON_MIDDLE:
        return !down         ? MessageType::MiddleButtonUp
               : doubleClick ? MessageType::MiddleButtonDoubleClick
                             : MessageType::MiddleButtonDown;
    default:
        return !down         ? MessageType::LeftButtonUp
               : doubleClick ? MessageType::LeftButtonDoubleClick
                             : MessageType::LeftButtonDown;
    }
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
    case SDL_QUIT: message = Message{nullptr, MessageType::Quit}; return true;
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
        message =
            Message{window, ButtonMessage(event.button.button, down, doubleClick), 0, g_eventPoint.x, g_eventPoint.y};
        message.modifiers = Modifiers(uint16_t(SDL_GetModState()));
        return true;
    }
    case SDL_MOUSEMOTION: {
        Window* window = TargetWindow(event.motion.windowID);
        if (!window) return false;
        // SDL may read motion through the input extension, which the core-event note above
        // does not see: its own position holds whenever X and SDL agree on the window.
        const Point point =
            window == FindWindow(event.motion.windowID) ? Point{event.motion.x, event.motion.y} : g_eventPoint;
        message = Message{window, MessageType::MouseMove, 0, point.x, point.y};
        return true;
    }
    case SDL_SYSWMEVENT: NoteEventTarget(*event.syswm.msg); return false;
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
    default: return false;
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
    // The toy's other connections wake the wait too; their owners look at them in the loop.
    const WaitSourceList sources = WaitSources();
    std::vector<pollfd> fds{{ConnectionNumber(display), POLLIN, 0}};
    for (int i = 0; i < sources.count; ++i) fds.push_back({sources.fds[i], POLLIN, 0});
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    const timespec timeout{time_t(nanoseconds.count() / 1000000000), long(nanoseconds.count() % 1000000000)};
    // News, or a signal: the pump looks either way.
    if (ppoll(fds.data(), nfds_t(fds.size()), &timeout, nullptr) != 0) g_pumpDue = true;
}

int WindowDepth(Display* display, ::Window xid) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, xid, &attributes) ? attributes.depth : 0;
}

}  // namespace

namespace x11 {

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y, int width, int height) {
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
    if (ThroughXwayland(window->display)) SetPlacedByProgram(*window);
    // Nothing shows until the first picture gives the window its shape.
    XShapeCombineRectangles(window->display, window->xid, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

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
        for (auto& timer : window->timers) wait = std::min(wait, timer.due > now ? (timer.due - now) / 1000.0 : 0.0);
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
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &point.x, &point.y, &windowX, &windowY, &mask);
    g_pointer = point;
    for (auto& window : g_windows)
        if (window->inputShapeDue) ApplyInputShape(*window);
    return point;
}

void SetCursorPosition(Point position) { SDL_WarpMouseGlobal(position.x, position.y); }

void SetKeyboardFocus(Window& window) {
    if (!window.shown) return;
    if (ThroughXwayland(window.display))
        HoldKeyboard(window, g_eventTime);
    else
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

}  // namespace x11

}  // namespace platform
