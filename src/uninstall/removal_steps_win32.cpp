/*
 * Removes single files and registry entries on Windows, and turns system errors into entries for
 * the result. Both registry steps split their place text at backslashes into a root, a key path
 * and a last name, and refuse text that does not have that shape before they open a key. What is
 * already gone gives an empty list.
 */
#include "uninstall/removal_steps.h"

#include "uninstall/wide_text.h"
#include "uninstall/windows_places.h"

#include <windows.h>

std::vector<LeftBehind> RemoveFileEntry(const std::string& path)
{
    if (DeleteFileW(WideFromUtf8(path).c_str()))
        return {};
    // The error is read at once, since a later system call may overwrite it.
    const DWORD nError = GetLastError();
    if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
        return {};
    return {{path, SystemErrorText(nError)}};
}

namespace {

// The command is the program's path, in quotes or not; file names ignore case.
bool StartsProgram(std::wstring command, const std::wstring& program)
{
    // Quotes are stripped only as a pair around the whole text, and the size test keeps a lone
    // quote from counting as both. A command with arguments after the closing quote keeps its
    // quotes and does not match.
    if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"')
        command = command.substr(1, command.size() - 2);
    return CompareStringOrdinal(command.c_str(), static_cast<int>(command.size()), program.c_str(),
                                static_cast<int>(program.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::vector<LeftBehind> RemoveStartAtLogin(const RemovalPlaces& places)
{
    const std::string& place = places.autostartEntry;
    const std::size_t nNameStart = place.rfind('\\');
    // The name's backslash must come after the one in "HKCU\", which is at index 4, so "HKCU\Name"
    // without a key between is refused. Without a program folder there is nothing to compare the
    // command with.
    if (place.rfind("HKCU\\", 0) != 0 || nNameStart < 5 || places.programFolder.empty())
        return {{place, "left alone, as Zephra does not keep it there"}};
    // For "HKCU\Software\Run\Zephra" the last backslash is at 17, so the key is the 12 characters
    // "Software\Run" and the name is "Zephra".
    const std::wstring key = WideFromUtf8(place.substr(5, nNameStart - 5));
    const std::wstring name = WideFromUtf8(place.substr(nNameStart + 1));
    HKEY hKey = nullptr;
    LSTATUS nResult = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &hKey);
    if (nResult == ERROR_FILE_NOT_FOUND)
        return {};
    if (nResult != ERROR_SUCCESS)
        return {{place, "its key cannot be changed: " + SystemErrorText(nResult)}};
    // A command longer than any path names no program of ours.
    wchar_t szCommand[4 * MAX_PATH] = {};
    // The size is in bytes, not characters, as the registry call expects.
    DWORD nSize = sizeof szCommand;
    const std::wstring program = WideFromUtf8(places.programFolder + "\\" + PROGRAM_FILE);
    // Another program's value under the same name is none of the installation's pieces.
    const bool bOurs = RegGetValueW(hKey, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, szCommand, &nSize) ==
            ERROR_SUCCESS && StartsProgram(szCommand, program);
    // A value that is absent, unreadable or another program's counts as success here, so it stays
    // and is not reported.
    nResult = bOurs ? RegDeleteValueW(hKey, name.c_str()) : ERROR_SUCCESS;
    RegCloseKey(hKey);
    if (nResult == ERROR_SUCCESS || nResult == ERROR_FILE_NOT_FOUND)
        return {};
    return {{place, SystemErrorText(nResult)}};
}

// The key is deleted with everything under it only when its parent opens with full access.
std::vector<LeftBehind> RemoveRegistration(const std::string& place)
{
    const std::size_t nRootEnd = place.find('\\');
    const std::size_t nNameStart = place.rfind('\\');
    const std::string root = place.substr(0, nRootEnd);
    // At least two backslashes are needed, so a key directly under the root is refused.
    // "HKCU\Software\Zephra" gives the parent "Software" and the name "Zephra".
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
