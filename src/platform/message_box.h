// Modal message boxes. Each text also goes to standard error, so that a failure is
// reported where no display can show it.
#pragma once

namespace platform {

enum class MessageBoxIcon { None, Information, Warning, Error };

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon);

}  // namespace platform
