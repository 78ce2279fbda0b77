// Modal message boxes. Each text also goes to standard error, so that a failure is
// reported where no display can show it.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageBoxIcon { None, Information, Warning, Error };

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon);

// A question answered with one of the buttons, left to right; Return presses the first
// and Esc (or closing the box) the last. Returns the index of the button pressed, or the
// last index when no box can be shown or the program is asked to quit meanwhile, so that
// the last button must be the answer that changes nothing.
int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons);

}  // namespace platform
