// The single-instance guard as a named mutex, named after the input desktop, so that a
// copy on another desktop runs. The mutex ends with the process however that ends.
#include "platform/instance_lock.h"

#include <windows.h>

#include "wide_text.h"

namespace platform {

std::optional<std::string> GetDesktopName() {
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    wchar_t name[260] = {};
    DWORD needed = 0;
    if (!desktop || !GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name - sizeof name[0], &needed))
        return std::nullopt;
    return Narrow(name);
}

bool ClaimInstanceLock(const std::string& name) {
    static HANDLE held = nullptr;
    if (held) return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Widen(name).c_str());
    const DWORD error = GetLastError();
    if (!mutex) return false;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        CloseHandle(mutex);
        return false;
    }
    // Kept for the life of the process.
    held = mutex;
    return true;
}

}  // namespace platform
