#include "platform/message_box.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "wide_text.h"

namespace platform {

// Owned by no window: the toy's popups never take the activation a box needs.
void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    UINT flags = MB_OK | MB_TOPMOST | MB_SETFOREGROUND;
    if (icon == MessageBoxIcon::Information) flags |= MB_ICONINFORMATION;
    if (icon == MessageBoxIcon::Warning) flags |= MB_ICONWARNING;
    if (icon == MessageBoxIcon::Error) flags |= MB_ICONERROR;
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

// A task dialog, since a message box's buttons cannot carry our own words.
int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    const int last = int(buttons.size()) - 1;
    if (last < 0 || IsQuitRequested()) return std::max(last, 0);
    // The last button is the cancel button itself, so that Esc and the close box press it
    // wherever the task dialog is drawn (Wine's ignores a cancel that no button carries).
    constexpr int FIRST_BUTTON_ID = 100;
    const auto buttonId = [&](int i) { return i == last ? IDCANCEL : FIRST_BUTTON_ID + i; };
    std::vector<std::wstring> labels;
    for (const std::string& button : buttons) labels.push_back(Widen(button));
    std::vector<TASKDIALOG_BUTTON> data;
    for (int i = 0; i <= last; ++i) data.push_back({buttonId(i), labels[size_t(i)].c_str()});
    const std::wstring wideText = Widen(text), wideCaption = Widen(caption);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = wideCaption.c_str();
    config.pszContent = wideText.c_str();
    config.pszMainIcon = icon == MessageBoxIcon::Error     ? TD_ERROR_ICON
                         : icon == MessageBoxIcon::Warning ? TD_WARNING_ICON
                                                           : TD_INFORMATION_ICON;
    config.cButtons = UINT(data.size());
    config.pButtons = data.data();
    config.nDefaultButton = buttonId(0);
    int pressed = IDCANCEL;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr)) || IsQuitRequested()) return last;
    const int index = pressed - FIRST_BUTTON_ID;
    return index >= 0 && index < last ? index : last;
}

}  // namespace platform
