/*
 * Finds the program's own folder and the user's settings folder, giving nullopt when Windows
 * yields no path.
 */
#include "platform/places.h"

#include <shlobj.h>
#include <windows.h>

#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> ProgramFolder() {
    std::wstring program(MAX_PATH, L'\0');
    DWORD length = 0;
    // A length equal to the buffer's size means the path was cut off, so the buffer doubles from
    // 260 to 520 and onward.
    while ((length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()))) == program.size())
        program.resize(program.size() * 2);
    if (length == 0) return std::nullopt;
    program.resize(length);
    return std::filesystem::path(program).parent_path();
}

// The roaming application data folder, where Windows programs keep a user's settings.
std::optional<std::filesystem::path> UserSettingsFolder() {
    PWSTR folder = nullptr;
    std::optional<std::filesystem::path> result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder &&
        folder[0])
        result = std::filesystem::path(folder) / L"Zephra";
    // Freeing null does nothing, so this also suits a failed call.
    CoTaskMemFree(folder);
    return result;
}

}  // namespace platform
