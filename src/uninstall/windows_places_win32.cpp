#include "uninstall/windows_places.h"

#include "uninstall/wide_text.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

const char* const START_MENU_ENTRY_TAIL = "Zephra.lnk";
const char* const MENU_FOLDER_TAIL = "PomlyDesktopToys\\Zephra";
const char* const DESKTOP_ENTRY_TAIL = "Zephra.lnk";
const char* const PROGRAM_FOLDER_TAIL = "qlx\\Zephra";
// A value of the registry: its removal checks it.
const char* const AUTOSTART_ENTRY_TAIL = nullptr;

namespace {

// Empty when the folder is not known, in which case the place is passed over and named.
std::string KnownFolder(REFKNOWNFOLDERID id)
{
    wchar_t* pszPath = nullptr;
    std::string path;
    if (SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &pszPath) == S_OK)
        path = Utf8FromWide(pszPath);
    CoTaskMemFree(pszPath);
    return path;
}

std::string PlaceUnder(const std::string& folder, const char* pszTail)
{
    return folder.empty() ? "" : folder + "\\" + pszTail;
}

// The user's program files folder is "Programs" in the local application data; systems
// that do not name it still have the latter.
std::string UserProgramFiles()
{
    const std::string named = KnownFolder(FOLDERID_UserProgramFiles);
    return named.empty() ? PlaceUnder(KnownFolder(FOLDERID_LocalAppData), "Programs") : named;
}

std::string ProgramFolder(InstallScope scope)
{
    return PlaceUnder(scope == InstallScope::System ? KnownFolder(FOLDERID_ProgramFiles) : UserProgramFiles(),
                      PROGRAM_FOLDER_TAIL);
}

} // namespace

RemovalPlaces WindowsPlacesFor(InstallScope scope)
{
    const bool bSystem = scope == InstallScope::System;
    RemovalPlaces places;
    places.startMenuEntry =
        PlaceUnder(KnownFolder(bSystem ? FOLDERID_CommonStartMenu : FOLDERID_StartMenu), START_MENU_ENTRY_TAIL);
    places.menuFolder = PlaceUnder(KnownFolder(bSystem ? FOLDERID_CommonPrograms : FOLDERID_Programs), MENU_FOLDER_TAIL);
    places.desktopEntry = PlaceUnder(KnownFolder(bSystem ? FOLDERID_PublicDesktop : FOLDERID_Desktop), DESKTOP_ENTRY_TAIL);
    places.programFolder = ProgramFolder(scope);
    places.registration = std::string(bSystem ? "HKLM\\" : "HKCU\\") + UNINSTALL_KEY;
    // The toy writes it for the user who runs it, whatever the installation's scope.
    places.autostartEntry = std::string("HKCU\\") + RUN_KEY + "\\" + RUN_VALUE;
    places.unknownWhy = "the system does not name that folder";
    return places;
}

InstallScope ScopeOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD nLength = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (nLength < path.size()) {
            path.resize(nLength);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    const std::wstring machineFolder = WideFromUtf8(ProgramFolder(InstallScope::System));
    return !machineFolder.empty() && CompareStringOrdinal(folder.c_str(), -1, machineFolder.c_str(), -1, TRUE) == CSTR_EQUAL
        ? InstallScope::System : InstallScope::User;
}
