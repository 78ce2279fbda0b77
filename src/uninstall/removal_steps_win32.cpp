#include "uninstall/removal_steps.h"

#include "uninstall/wide_text.h"

#include <windows.h>

std::vector<LeftBehind> RemoveFileEntry(const std::string& path)
{
    if (DeleteFileW(WideFromUtf8(path).c_str()))
        return {};
    const DWORD nError = GetLastError();
    if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
        return {};
    return {{path, SystemErrorText(nError)}};
}

// The key is deleted with everything under it only when its parent opens with full access.
std::vector<LeftBehind> RemoveRegistration(const std::string& place)
{
    const std::size_t nRootEnd = place.find('\\');
    const std::size_t nNameStart = place.rfind('\\');
    const std::string root = place.substr(0, nRootEnd);
    if (nRootEnd == std::string::npos || nNameStart == nRootEnd || (root != "HKCU" && root != "HKLM"))
        return {{place, "left alone, as Zephra does not register there"}};
    const std::wstring parent = WideFromUtf8(place.substr(nRootEnd + 1, nNameStart - nRootEnd - 1));
    const std::wstring name = WideFromUtf8(place.substr(nNameStart + 1));
    HKEY hParent = nullptr;
    LSTATUS nResult = RegOpenKeyExW(root == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, parent.c_str(), 0,
                                    KEY_ALL_ACCESS, &hParent);
    if (nResult == ERROR_FILE_NOT_FOUND)
        return {};
    if (nResult != ERROR_SUCCESS)
        return {{place, "its parent key cannot be changed: " + SystemErrorText(nResult)}};
    nResult = RegDeleteTreeW(hParent, name.c_str());
    RegCloseKey(hParent);
    if (nResult == ERROR_SUCCESS || nResult == ERROR_FILE_NOT_FOUND)
        return {};
    return {{place, SystemErrorText(nResult)}};
}
