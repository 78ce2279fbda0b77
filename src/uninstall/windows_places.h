#pragma once

#include "uninstall/removal_places.h"

// The places of an installation on Windows: a per-user one in the user's start menu,
// programs, desktop and program files folders and HKEY_CURRENT_USER; a per-machine one in
// the common folders and HKEY_LOCAL_MACHINE. The registration's place is its key, written
// "HKCU\..." or "HKLM\...".
inline constexpr const char* UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pomly_Zephra";

// The toy starts at login by this value of the per-user Run key, its program's path in quotes.
inline constexpr const char* RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_VALUE = "Zephra";
inline constexpr const char* PROGRAM_FILE = "zephra.exe";

RemovalPlaces WindowsPlacesFor(InstallScope scope);

// A per-machine installation is recognised by the uninstaller running from its folder.
InstallScope ScopeOfThisProgram();
