#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>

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

}  // namespace platform
