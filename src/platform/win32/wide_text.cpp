/*
 * Converts text between UTF-8 and UTF-16 by calling the system converter twice, once to measure
 * and once to fill a string of that size.
 */
#include "wide_text.h"

#include <windows.h>

namespace platform {

// Invalid sequences become replacement characters rather than failing the whole text.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The length is passed explicitly, so the view needs no terminator and none is counted in the
    // result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace platform
