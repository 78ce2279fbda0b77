// Popups as layered, topmost tool windows that never take the activation by a click, with
// white as their colour key, which also lets clicks on white pixels through. The picture on
// screen is kept in a DIB section; a new one is copied there and blitted to the window only
// where it differs, and a system paint blits what is kept. A move waits for the window's
// next picture and goes just before its blit, so that the old picture hardly ever shows at
// the new place.
#include "platform/window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture_change.h"
#include "platform/process.h"
#include "wide_text.h"

// The Windows names of these, made wide by macros, are called as such below.
#undef PeekMessage
#undef DispatchMessage

namespace platform {

struct Window {
    WindowClass windowClass;
    std::string title;
    HWND hwnd = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    bool moved = false;  // x, y not yet applied
    bool shown = false;
    bool orderApplied = false;
    ZOrder order = ZOrder::Top;
    bool invalid = false;
    uint8_t alpha = 255;
    // The picture as the window shows it.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uint32_t* bits = nullptr;
    int bitmapWidth = 0, bitmapHeight = 0;
    bool hasPicture = false;
};

namespace {

constexpr COLORREF COLOUR_KEY = RGB(255, 255, 255);

std::vector<std::unique_ptr<Window>> g_windows;
std::deque<Message> g_pending;  // translated by the window procedure, not yet taken
Window* g_captured = nullptr;
bool g_releasing = false;  // our own release of the capture is no loss

Window* FromHandle(HWND hwnd) {
    for (auto& window : g_windows)
        if (window->hwnd == hwnd) return window.get();
    return nullptr;
}

unsigned Modifiers() {
    unsigned modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= MOD_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= MOD_CONTROL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= MOD_ALT;
    return modifiers;
}

bool g_bTextInput = false;
wchar_t g_highSurrogate = 0;

void QueueText(Window& window, wchar_t unit) {
    if (IS_HIGH_SURROGATE(unit)) {
        g_highSurrogate = unit;
        return;
    }
    std::wstring character;
    if (IS_LOW_SURROGATE(unit) && g_highSurrogate) character += g_highSurrogate;
    g_highSurrogate = 0;
    character += unit;
    // Control characters are keys, not text.
    if (character.size() == 1 && (unit < 0x20 || unit == 0x7F)) return;
    Message message{&window, MessageType::TextInput};
    const std::string text = Narrow(character);
    std::memcpy(message.text, text.data(), std::min(text.size(), sizeof(message.text) - 1));
    g_pending.push_back(message);
}

void QueueMouse(Window& window, MessageType type, LPARAM lParam) {
    Message message{&window, type, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    message.modifiers = Modifiers();
    g_pending.push_back(message);
}

// Every message of our windows becomes a platform message in the queue; the program's
// procedure sees it when PeekMessage hands it out.
LRESULT CALLBACK PopupProcedure(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam) {
    Window* window = FromHandle(hwnd);
    if (!window) return DefWindowProcW(hwnd, id, wParam, lParam);
    switch (id) {
    case WM_MOUSEACTIVATE:
        // Only a window that takes the keyboard is activated by a click.
        if (!window->windowClass.takesFocus) return MA_NOACTIVATE;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = id == WM_KEYDOWN || id == WM_SYSKEYDOWN;
        Message message{window, down ? MessageType::KeyDown : MessageType::KeyUp, unsigned(wParam)};
        message.modifiers = Modifiers();
        g_pending.push_back(message);
        // Alt+F4 and the system menu stay the system's.
        if (id == WM_SYSKEYDOWN || id == WM_SYSKEYUP) break;
        return 0;
    }
    case WM_CHAR:
        if (g_bTextInput) QueueText(*window, wchar_t(wParam));
        return 0;
    case WM_LBUTTONDOWN: QueueMouse(*window, MessageType::LeftButtonDown, lParam); return 0;
    case WM_LBUTTONUP: QueueMouse(*window, MessageType::LeftButtonUp, lParam); return 0;
    case WM_LBUTTONDBLCLK: QueueMouse(*window, MessageType::LeftButtonDoubleClick, lParam); return 0;
    case WM_RBUTTONDOWN: QueueMouse(*window, MessageType::RightButtonDown, lParam); return 0;
    case WM_RBUTTONUP: QueueMouse(*window, MessageType::RightButtonUp, lParam); return 0;
    case WM_RBUTTONDBLCLK: QueueMouse(*window, MessageType::RightButtonDoubleClick, lParam); return 0;
    case WM_MBUTTONDOWN: QueueMouse(*window, MessageType::MiddleButtonDown, lParam); return 0;
    case WM_MBUTTONUP: QueueMouse(*window, MessageType::MiddleButtonUp, lParam); return 0;
    case WM_MBUTTONDBLCLK: QueueMouse(*window, MessageType::MiddleButtonDoubleClick, lParam); return 0;
    case WM_MOUSEMOVE: QueueMouse(*window, MessageType::MouseMove, lParam); return 0;
    case WM_MOUSEWHEEL: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &point);
        Message message{window, MessageType::MouseWheel, 0, point.x, point.y};
        message.wheel = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        message.modifiers = Modifiers();
        if (message.wheel != 0) g_pending.push_back(message);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (g_captured == window && !g_releasing) {
            g_captured = nullptr;
            g_pending.push_back(Message{window, MessageType::CaptureLost});
        }
        return 0;
    case WM_TIMER:
        g_pending.push_back(Message{window, MessageType::Timer, unsigned(wParam)});
        return 0;
    case WM_CLOSE:
        g_pending.push_back(Message{window, MessageType::Close});
        return 0;
    case WM_QUERYENDSESSION:
        g_pending.push_back(Message{nullptr, MessageType::Quit});
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) g_pending.push_back(Message{nullptr, MessageType::Quit});
        return 0;
    case WM_PAINT: {
        // What the system lost is shown again from the kept picture; nothing is drawn anew.
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(hwnd, &paint)) {
            const RECT& r = paint.rcPaint;
            if (window->hasPicture)
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, window->dc, r.left, r.top, SRCCOPY);
            else
                FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            EndPaint(hwnd, &paint);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        break;
    }
    return DefWindowProcW(hwnd, id, wParam, lParam);
}

HICON ProgramIcon() {
    // The first icon of the program's own file.
    static const HICON icon = [] {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        return ExtractIconW(GetModuleHandleW(nullptr), path, 0);
    }();
    return reinterpret_cast<UINT_PTR>(icon) > 1 ? icon : nullptr;
}

bool RegisterPopupClass(const WindowClass& windowClass) {
    static std::map<std::wstring, bool> registered;
    const std::wstring name = Widen(windowClass.name);
    if (auto found = registered.find(name); found != registered.end()) return found->second;
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.style = CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW | (windowClass.doubleClicks ? CS_DBLCLKS : 0);
    description.lpfnWndProc = PopupProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hIcon = ProgramIcon();
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    description.lpszClassName = name.c_str();
    return registered[name] = RegisterClassExW(&description) != 0;
}

void ReleaseBitmap(Window& window) {
    if (window.dc) {
        SelectObject(window.dc, window.oldBitmap);
        DeleteDC(window.dc);
    }
    if (window.bitmap) DeleteObject(window.bitmap);
    window.dc = nullptr;
    window.bitmap = nullptr;
    window.bits = nullptr;
    window.hasPicture = false;
}

bool EnsureBitmap(Window& window, int width, int height) {
    if (window.bitmap && window.bitmapWidth == width && window.bitmapHeight == height) return true;
    ReleaseBitmap(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top, as the pictures come
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    window.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!window.bitmap) return false;
    window.dc = CreateCompatibleDC(nullptr);
    window.oldBitmap = SelectObject(window.dc, window.bitmap);
    window.bits = static_cast<uint32_t*>(bits);
    window.bitmapWidth = width;
    window.bitmapHeight = height;
    return true;
}

// The colour key always; the alpha only while the window is see-through, so that an opaque
// one is never blended.
void ApplyAlpha(Window& window) {
    SetLayeredWindowAttributes(window.hwnd, COLOUR_KEY, window.alpha,
                               LWA_COLORKEY | (window.alpha < 255 ? LWA_ALPHA : 0));
}

void ApplyMove(Window& window) {
    if (!window.moved) return;
    SetWindowPos(window.hwnd, nullptr, window.x, window.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    window.moved = false;
}

HWND InsertAfter(ZOrder order) {
    switch (order) {
    case ZOrder::Topmost: return HWND_TOPMOST;
    case ZOrder::NotTopmost: return HWND_NOTOPMOST;
    case ZOrder::Top: break;
    }
    return HWND_TOP;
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

}  // namespace

bool HasCompositingManager() { return false; }

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y,
                          int width, int height) {
    if (!RegisterPopupClass(windowClass)) return nullptr;
    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->title = title;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    const DWORD noActivate = windowClass.takesFocus ? 0 : WS_EX_NOACTIVATE;
    // A window that takes the keyboard has the system menu (Alt+Space), as an active window
    // has. Wine hands such a window to the X window manager from the start; one it would
    // hand over only once activated it unmaps and maps again at its first picture after
    // the click, and the keyboard goes with the unmapping.
    const DWORD style = WS_POPUP | (windowClass.takesFocus ? WS_SYSMENU : 0);
    window->hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | noActivate,
                                   Widen(windowClass.name).c_str(), Widen(title).c_str(), style, x, y, width, height,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window->hwnd) return nullptr;
    ApplyAlpha(*window);
    g_windows.push_back(std::move(window));
    return g_windows.back().get();
}

long DefaultWindowProcedure(Window&, const Message&) { return 0; }

void PlaceWindow(Window& window, ZOrder order, int x, int y, int width, int height) {
    if (width != window.width || height != window.height) {
        SetWindowPos(window.hwnd, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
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
        // White, which the colour key lets through, until its first picture.
        ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
        window.shown = true;
    }
    if (!window.orderApplied || order != window.order) {
        window.order = order;
        SetWindowPos(window.hwnd, InsertAfter(order), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        window.orderApplied = true;
    }
}

void InvalidateWindow(Window& window) { window.invalid = true; }

void SetWindowAlpha(Window& window, uint8_t alpha) {
    if (alpha == window.alpha) return;
    window.alpha = alpha;
    ApplyAlpha(window);
}

void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed) {
    const bool fresh = !window.hasPicture || window.bitmapWidth != width || window.bitmapHeight != height;
    if (!EnsureBitmap(window, width, height)) return;
    const PixelRect whole{0, 0, width, height};
    // The bitmap holds the picture on screen: what did not change is not sent again.
    GdiFlush();
    const PixelRect area = fresh ? whole
                                 : ChangedPart(pixels, pitchBytes, window.bits, width * 4,
                                               changed ? Clip(*changed, width, height) : whole);
    ApplyMove(window);
    if (area.Empty()) return;
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitchBytes));
        // The DIB's pixels are x8r8g8b8 as the picture's are; the colour key ignores alpha.
        std::memcpy(window.bits + size_t(y) * size_t(width) + area.left, row + area.left,
                    size_t(area.Width()) * 4);
    }
    window.hasPicture = true;
    if (const HDC dc = GetDC(window.hwnd)) {
        BitBlt(dc, area.left, area.top, area.Width(), area.Height(), window.dc, area.left, area.top, SRCCOPY);
        ReleaseDC(window.hwnd, dc);
    }
}

void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds) {
    SetTimer(window.hwnd, id, std::max<unsigned>(milliseconds, USER_TIMER_MINIMUM), nullptr);
}

void KillWindowTimer(Window& window, unsigned id) { KillTimer(window.hwnd, id); }

bool PeekMessage(Message& message) {
    if (IsQuitRequested()) {
        message = Message{nullptr, MessageType::Quit};
        return true;
    }
    if (NextPending(message)) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            message = Message{nullptr, MessageType::Quit};
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (NextPending(message)) return true;
    }
    if (NextPaint(message)) return true;
    for (auto& window : g_windows) ApplyMove(*window);
    return false;
}

long DispatchMessage(const Message& message) {
    if (!message.window || !message.window->windowClass.procedure) return 0;
    return message.window->windowClass.procedure(*message.window, message);
}

void WaitMessage(double seconds) {
    for (auto& window : g_windows)
        if (window->invalid) return;
    if (!g_pending.empty() || seconds <= 0) return;
    const DWORD milliseconds = DWORD(seconds * 1000.0 + 0.999);
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

Point GetCursorPosition() {
    POINT point{};
    GetCursorPos(&point);
    return {point.x, point.y};
}

void SetCursorPosition(Point position) { SetCursorPos(position.x, position.y); }

// Windows lets every program read and move the cursor wherever it is.
void HoldPointerForSteering(bool) {}

// Ends our capture; the window that held it is told, as on every other loss of it.
void LoseCapture() {
    Window* window = g_captured;
    if (!window) return;
    g_captured = nullptr;
    g_releasing = true;
    ReleaseCapture();
    g_releasing = false;
    g_pending.push_back(Message{window, MessageType::CaptureLost});
}

void CaptureMouse(Window& window) {
    if (g_captured == &window) return;
    LoseCapture();
    g_captured = &window;
    SetCapture(window.hwnd);
    if (GetCapture() != window.hwnd) {
        // No capture, no sure release: the drag ends now rather than never.
        g_captured = nullptr;
        g_pending.push_back(Message{&window, MessageType::CaptureLost});
    }
}

void ReleaseMouse(Window& window) {
    if (g_captured == &window) LoseCapture();
}

void SetKeyboardFocus(Window& window) {
    if (!window.shown || !window.windowClass.takesFocus) return;
    SetForegroundWindow(window.hwnd);
    SetFocus(window.hwnd);
}

Point GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

const char* GetWindowTitle(const Window& window) { return window.title.c_str(); }

void StartTextInput() { g_bTextInput = true; }

void StopTextInput() {
    g_bTextInput = false;
    g_highSurrogate = 0;
}

}  // namespace platform
