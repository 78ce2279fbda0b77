// Text crosses into the Windows APIs as UTF-16 and comes back as UTF-8, the program's own
// encoding.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace platform
