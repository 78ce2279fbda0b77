#include "platform/monitors.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <algorithm>

namespace platform {

namespace {

// What the system told since the last TakeDesktopNews, as DesktopNews bits. Its messages
// reach a hidden top-level window of our own (broadcasts skip message-only windows) and
// its foreground events hooks, all through the message loop's dispatch.
unsigned g_news = 0;
HWND g_listener = nullptr;

PixelRect FromRect(const RECT& rect) { return {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)}; }

LRESULT CALLBACK ListenerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED: g_news |= NEWS_MONITORS; return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) g_news |= NEWS_MONITORS;
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CALLBACK OnForegroundEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { g_news |= NEWS_ACTIVE_WINDOW; }

// A window that goes full screen or back changes its place, not the foreground; only the
// foreground window's own moves count (the pointer's and the carets' are objects too).
void CALLBACK OnPlaceEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_WINDOW && child == CHILDID_SELF && window == GetForegroundWindow())
        g_news |= NEWS_ACTIVE_WINDOW;
}

void StartListening() {
    if (g_listener) return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ListenerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZephraDesktopListener";
    RegisterClassW(&windowClass);
    g_listener = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
    const DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    // The hooks last as long as the program.
    SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnForegroundEvent, 0, 0, flags);
    SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, OnPlaceEvent, 0, 0, flags);
}

// The monitor's effective pixels per inch over the 96 of a scale of 1. The program is aware
// of each monitor's scale (its manifest says so): the system scales nothing for it, and
// every position is in the monitors' own pixels. Systems before 8.1, which have no such
// call, give one scale to all, the system's.
float MonitorScale(HMONITOR monitor) {
    using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    static const auto dpiForMonitor = [] {
        const HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<DpiForMonitor>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    if (!dpiForMonitor || FAILED(dpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) {
        const HDC screen = GetDC(nullptr);
        x = UINT(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return std::clamp(float(x) / 96.0f, 1.0f, 4.0f);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    reinterpret_cast<std::vector<MonitorInfo>*>(data)->push_back({FromRect(info.rcMonitor), FromRect(info.rcWork),
                                                                  MonitorScale(monitor),
                                                                  (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

// The shell's own desktop windows cover a monitor whole without being full-screen programs.
bool IsShellDesktop(HWND window) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return window == GetShellWindow() || !lstrcmpW(name, L"Progman") || !lstrcmpW(name, L"WorkerW");
}

}  // namespace

std::vector<MonitorInfo> ReadMonitors() {
    StartListening();
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        const PixelRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        monitors.push_back({screen, screen, MonitorScale(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)), true});
    }
    std::stable_partition(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    return monitors;
}

unsigned TakeDesktopNews() {
    StartListening();
    const unsigned news = g_news;
    g_news = 0;
    return news;
}

std::optional<PixelRect> FullScreenWindowArea() {
    const HWND window = GetForegroundWindow();
    if (!window || IsShellDesktop(window) || !IsWindowVisible(window) || IsIconic(window)) return std::nullopt;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return std::nullopt;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return std::nullopt;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return std::nullopt;
    // Full screen: the window covers its whole monitor, panels and taskbar included.
    if (rect.left > info.rcMonitor.left || rect.top > info.rcMonitor.top || rect.right < info.rcMonitor.right ||
        rect.bottom < info.rcMonitor.bottom)
        return std::nullopt;
    return FromRect(info.rcMonitor);
}

}  // namespace platform
