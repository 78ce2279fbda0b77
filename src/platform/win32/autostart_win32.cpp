// Windows starts the commands of the per-user Run key's values when the user logs in. The
// key is every program's, so the toy's value counts only while it names this very file.
// The Run key has no working folder: the start-up moves a toy that finds itself in the
// system folder to its own (framework_win32.cpp).
#include "platform/autostart.h"

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

namespace platform {
namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* VALUE_NAME = L"Zephra";

std::wstring RunningProgram() {
    std::wstring program(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()))) == program.size())
        program.resize(program.size() * 2);
    program.resize(length);
    return program;
}

// The command line of the value, its variables expanded; nothing when there is no value.
std::optional<std::wstring> RunValue() {
    // Without RRF_NOEXPAND a REG_EXPAND_SZ value passes as the REG_SZ it expands to.
    constexpr DWORD TYPES = RRF_RT_REG_SZ;
    DWORD size = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, TYPES, nullptr, nullptr, &size);
    std::wstring value;
    // Another program may change the value between the two calls.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.resize(size / sizeof(wchar_t) + 1);
        size = DWORD(value.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, TYPES, nullptr, value.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.resize(wcsnlen(value.c_str(), value.size()));
            return value;
        }
    }
    return std::nullopt;
}

// The command is the program's path, in quotes or not; file names ignore case.
bool NamesProgram(std::wstring command, const std::wstring& program) {
    if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"')
        command = command.substr(1, command.size() - 2);
    return !program.empty() && CompareStringOrdinal(command.c_str(), int(command.size()), program.c_str(),
                                                    int(program.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool IsStartingAtLogin() {
    const std::optional<std::wstring> command = RunValue();
    return command && NamesProgram(*command, RunningProgram());
}

bool SetStartAtLogin(bool start) {
    const std::wstring program = RunningProgram();
    if (program.empty()) return false;
    if (!start) {
        // Another program's value is not ours to take away.
        const std::optional<std::wstring> command = RunValue();
        if (!command || !NamesProgram(*command, program)) return true;
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    // Quoted, as the path may hold spaces.
    const std::wstring command = L"\"" + program + L"\"";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, VALUE_NAME, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                          DWORD((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace platform
