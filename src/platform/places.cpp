// The data files' search, the same on every backend; where the program is and the user's
// settings folder are the backend's (x11/places_posix.cpp, win32/places_win32.cpp).
#include "platform/places.h"

#include <system_error>

namespace platform {

std::filesystem::path FindDataFile(const std::filesystem::path& name) {
    std::error_code error;
    if (name.is_absolute() || std::filesystem::is_regular_file(name, error)) return name;
    if (const std::optional<std::filesystem::path> folder = ProgramFolder()) {
        const std::filesystem::path beside = *folder / name;
        if (std::filesystem::is_regular_file(beside, error)) return beside;
    }
    return name;
}

}  // namespace platform
