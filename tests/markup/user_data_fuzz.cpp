// libFuzzer entry for the user data reader: any text gives values that write a
// complete file, and that file reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "markup/markup_reader.h"
#include "markup/user_data.h"
#include "shared/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetSettings();
    ResetUserData();
    ApplyUserDataText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = UserDataText();
    ResetSettings();
    ResetUserData();
    ApplyUserDataText(written);
    if (UserDataText() != written) std::abort();
    std::size_t lines = 0;
    for (char c : written) lines += c == '\n';
    if (lines != 15) std::abort();
    return 0;
}
