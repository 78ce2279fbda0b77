/*
 * Fills the work area with a borderless window of blue bands and runs modal dialogs in front of
 * it. CreateGradientWindow has to come first, because it sets g_hBackground, which ShowDialog
 * passes to each dialog as its owner. No message loop is written here: while a dialog is open, its
 * own modal loop also delivers the messages for GradientProc. The chosen button id travels from
 * DialogProc through EndDialog back to the caller of ShowDialog.
 */
#include "uninstall/uninstall_ui.h"

#include "uninstall/gradient.h"
#include "uninstall/uninstall_resources.h"
#include "uninstall/wide_text.h"

#include <windows.h>

namespace {

HWND g_hBackground = nullptr;

void PaintGradient(HWND hWnd)
{
    PAINTSTRUCT paint;
    HDC hDc = BeginPaint(hWnd, &paint);
    RECT client;
    GetClientRect(hWnd, &client);
    for (const GradientBand& band : GradientBands(client.bottom)) {
        const RECT rect{0, band.top, client.right + 1, band.bottom};
        HBRUSH hBrush = CreateSolidBrush(RGB(0, 0, band.blue));
        FillRect(hDc, &rect, hBrush);
        // GDI handles are limited per process, so each band's brush is freed before the next is
        // made.
        DeleteObject(hBrush);
    }
    EndPaint(hWnd, &paint);
}

LRESULT CALLBACK GradientProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT: PaintGradient(hWnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

// Both buttons end the dialog with their id; Esc and the close box come as Cancel (2).
// lParam of the result that names what was left is its text.
INT_PTR CALLBACK DialogProc(HWND hDialog, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_INITDIALOG: {
        HICON hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_UNINSTALL));
        SendMessageW(hDialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
        SendMessageW(hDialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
        // Zero for the dialogs without a list; otherwise a pointer into text that outlives the
        // dialog, since ShowDialog returns only after the dialog has ended.
        if (lParam != 0)
            SetDlgItemTextW(hDialog, IDC_LEFT_BEHIND, reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2) {
            EndDialog(hDialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int ShowDialog(int nDialog, const wchar_t* pszText)
{
    const INT_PTR nResult = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nDialog), g_hBackground,
                                            DialogProc, reinterpret_cast<LPARAM>(pszText));
    // DialogBoxParamW gives 0 for an invalid owner and -1 for other failures; both become -1,
    // while the ids 1 and 2 pass through.
    return nResult > 0 ? static_cast<int>(nResult) : -1;
}

} // namespace

bool CreateGradientWindow()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = GradientProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UnInstallClass";
    // A class name can be registered once per process, so a second call ends here with false.
    if (RegisterClassW(&windowClass) == 0)
        return false;
    RECT workArea;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0))
        return false;
    g_hBackground = CreateWindowExW(0, L"UnInstallClass", L"UnInstall Saver", WS_POPUP | WS_VISIBLE, workArea.left,
                                    workArea.top, workArea.right - workArea.left, workArea.bottom - workArea.top,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
    if (g_hBackground == nullptr)
        return false;
    // Paints at once; with no message loop running yet, the bands would otherwise wait until a
    // dialog opens.
    UpdateWindow(g_hBackground);
    return true;
}

int ShowConfirmationDialog()
{
    return ShowDialog(IDD_CONFIRM, nullptr);
}

void ShowResultDialog(const std::vector<LeftBehind>& left)
{
    if (left.empty()) {
        ShowDialog(IDD_RESULT, nullptr);
        return;
    }
    std::wstring text;
    for (const LeftBehind& entry : left)
        text += WideFromUtf8(LeftBehindLine(entry)) + L"\r\n";
    ShowDialog(IDD_PARTLY_REMOVED, text.c_str());
}
