// Text entry: the window system's composed text input and the clipboard.
#pragma once

#include <string>

namespace platform {

// While started, typed text arrives as TextInput messages (UTF-8).
void StartTextInput();
void StopTextInput();

// UTF-8; empty when the clipboard holds no text.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

}  // namespace platform
