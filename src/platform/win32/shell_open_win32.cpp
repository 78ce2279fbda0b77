#include "platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include "wide_text.h"

namespace platform {

// The shell hands the address to the user's browser and leaves us no process to wait for.
bool OpenAddress(const std::string& address) {
    const std::wstring wide = Widen(address);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = wide.c_str();
    execute.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&execute) != 0;
}

void ReapOpeners() {}

}  // namespace platform
