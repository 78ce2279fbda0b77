#pragma once

#include <string>

// The uninstaller's strings are UTF-8; Windows takes UTF-16. These live with the Windows
// files and are only built there.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// The system's own words for an error code, without the line break it ends with.
std::string SystemErrorText(unsigned long nError);
