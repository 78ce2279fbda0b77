// The tray item as an icon in the taskbar's notification area, owned by a hidden window of
// its own. That window is a top-level one that is never shown, not a message-only one:
// only top-level windows hear the "TaskbarCreated" broadcast of a taskbar that starts (late
// at login, or again after Explorer ended), which brings the icon back. The message loop
// dispatches every message of the thread, this window's as well; a choice waits in a queue
// for NextCommand.
#include "platform/tray.h"

// The shell's and the message crackers' headers build on this one.
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <deque>
#include <string>

#include "tray_popup.h"
#include "wide_text.h"

namespace platform::tray {
namespace {

constexpr const wchar_t* WINDOW_CLASS = L"ZephraTray";
constexpr UINT ICON_ID = 1;
constexpr UINT WM_TRAY_ICON = WM_APP + 1;

struct Tray {
    HWND window = nullptr;
    HICON icon = nullptr;
    UINT taskbarCreated = 0;
    bool added = false;     // the taskbar holds the icon
    bool version4 = false;  // the taskbar speaks the newer protocol
    std::wstring tip;
    MenuState state;
    std::deque<Command> commands;
};

Tray g_tray;

// A 32-bit top-down picture with its alpha; the mask is all zero, which lets the alpha
// decide.
HICON IconFromPicture(const IconPicture& picture) {
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0 || picture.rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        pixels[i] = picture.rgba[i + 2];
        pixels[i + 1] = picture.rgba[i + 1];
        pixels[i + 2] = picture.rgba[i];
        pixels[i + 3] = picture.rgba[i + 3];
    }
    // Monochrome rows are padded to 16 bits.
    const std::vector<std::uint8_t> zeros(size_t((width + 15) / 16 * 2) * size_t(height), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, zeros.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    if (mask) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// The picture of the taskbar's small icon size, else the nearest larger one, else the
// largest; without any, the program file's own icon.
HICON CreateTrayIcon(const std::vector<IconPicture>& pictures) {
    const int size = GetSystemMetrics(SM_CXSMICON);
    auto better = [size](const IconPicture& a, const IconPicture& b) {
        const bool aFits = a.width >= size, bFits = b.width >= size;
        if (aFits != bFits) return aFits;
        return aFits ? a.width < b.width : a.width > b.width;
    };
    const IconPicture* best = nullptr;
    for (const IconPicture& picture : pictures)
        if (!best || better(picture, *best)) best = &picture;
    if (best)
        if (HICON icon = IconFromPicture(*best)) return icon;
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
}

std::wstring TipOf(const Item& item) {
    std::wstring tip = Widen(item.tooltip.empty() ? item.title : item.title + "\n" + item.tooltip);
    // The taskbar keeps 127 characters of it.
    tip.resize(std::min<size_t>(tip.size(), 127));
    return tip;
}

NOTIFYICONDATAW IconData() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = g_tray.window;
    data.uID = ICON_ID;
    return data;
}

// Adds the icon, or brings it up to date when the taskbar still has it.
void AddIcon() {
    NOTIFYICONDATAW data = IconData();
    data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (g_tray.icon ? NIF_ICON : 0);
    data.uCallbackMessage = WM_TRAY_ICON;
    data.hIcon = g_tray.icon;
    wcsncpy(data.szTip, g_tray.tip.c_str(), std::size(data.szTip) - 1);
    g_tray.added = Shell_NotifyIconW(NIM_ADD, &data) || Shell_NotifyIconW(NIM_MODIFY, &data);
    if (!g_tray.added) return;
    data.uVersion = NOTIFYICON_VERSION_4;
    g_tray.version4 = Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void ShowMenu(int x, int y) {
    const MenuState shown = g_tray.state;
    HMENU menu = CreateTrayMenu(shown);
    if (!menu) return;
    // The documented way for a notification icon's menu: its owner comes to the front, so
    // that a click elsewhere closes the menu, and a message posted after it lets the menu
    // close for good.
    SetForegroundWindow(g_tray.window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const UINT chosen = UINT(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | align, x, y, g_tray.window, nullptr));
    PostMessageW(g_tray.window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (const auto command = CommandOfMenuItem(shown, chosen)) g_tray.commands.push_back(*command);
}

// The newer protocol says "select" for a click or Enter and "context menu" for a right
// click or the menu key, with the icon's place; the older one passes the mouse's messages.
void OnIconEvent(UINT event, WPARAM place) {
    if (g_tray.version4) {
        if (event == NIN_SELECT || event == NIN_KEYSELECT)
            g_tray.commands.push_back(Command::TogglePanel);
        else if (event == WM_CONTEXTMENU)
            ShowMenu(GET_X_LPARAM(place), GET_Y_LPARAM(place));
        return;
    }
    if (event == WM_LBUTTONUP) {
        g_tray.commands.push_back(Command::TogglePanel);
    } else if (event == WM_RBUTTONUP) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ShowMenu(cursor.x, cursor.y);
    }
}

LRESULT CALLBACK TrayProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TRAY_ICON) {
        OnIconEvent(LOWORD(lParam), wParam);
        return 0;
    }
    if (message == g_tray.taskbarCreated && message != 0) {
        AddIcon();
        return 0;
    }
    // The window lives as long as the tray; a close asked of the program reaches its popups.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterTrayClass() {
    static const bool registered = [] {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = TrayProcedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = WINDOW_CLASS;
        return RegisterClassExW(&description) != 0;
    }();
    return registered;
}

}  // namespace

HMENU CreateTrayMenu(const MenuState& state) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    const std::vector<MenuEntry> entries = MenuEntries(state);
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        if (entry.label.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT flags = MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED) |
                           (entry.checked.value_or(false) ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(menu, flags, UINT_PTR(i + 1), Widen(entry.label).c_str());
        if (entry.command == Command::TogglePanel) SetMenuDefaultItem(menu, UINT(i + 1), FALSE);
    }
    return menu;
}

std::optional<Command> CommandOfMenuItem(const MenuState& state, UINT id) {
    const std::vector<MenuEntry> entries = MenuEntries(state);
    if (id < 1 || id > entries.size()) return std::nullopt;
    return entries[id - 1].command;
}

bool Start(const Item& item, const MenuState& state) {
    if (g_tray.window) return true;
    if (!RegisterTrayClass()) return false;
    g_tray.window = CreateWindowExW(WS_EX_TOOLWINDOW, WINDOW_CLASS, Widen(item.title).c_str(), WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!g_tray.window) return false;
    g_tray.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    g_tray.icon = CreateTrayIcon(item.icons);
    g_tray.tip = TipOf(item);
    g_tray.state = state;
    // Without a taskbar yet (early at login), its broadcast adds the icon later.
    AddIcon();
    return true;
}

void SetMenuState(const MenuState& state) { g_tray.state = state; }

std::optional<Command> NextCommand() {
    if (g_tray.commands.empty()) return std::nullopt;
    const Command command = g_tray.commands.front();
    g_tray.commands.pop_front();
    return command;
}

void Stop() {
    if (g_tray.added) {
        NOTIFYICONDATAW data = IconData();
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (g_tray.window) DestroyWindow(g_tray.window);
    if (g_tray.icon) DestroyIcon(g_tray.icon);
    g_tray = Tray{};
}

}  // namespace platform::tray
