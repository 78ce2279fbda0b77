#pragma once

#include "uninstall/removal_places.h"

// The places on a system that follows the XDG base and user directories: a per-user
// installation lives in the user's data and desktop folders, a system-wide one in fixed
// folders.

// The variables the places depend on, as read from the process environment.
struct UserEnvironment {
    std::string home;
    std::string dataHome;     // XDG_DATA_HOME
    std::string configHome;   // XDG_CONFIG_HOME
};

inline constexpr const char* SYSTEM_PROGRAM_FOLDER = "/opt/qlx/Zephra";
inline constexpr const char* REGISTRATION_TAIL = "uninstall/Pomly_Zephra";

UserEnvironment UserEnvironmentFromProcess();

// The desktop folder: XDG_DESKTOP_DIR of the user-dirs.dirs file, else $HOME/Desktop.
std::string DesktopFolder(const UserEnvironment& env);

RemovalPlaces PlacesFor(InstallScope scope, const UserEnvironment& env);

// A system-wide installation is recognised by the uninstaller running from its folder.
InstallScope ScopeOfProgramFolder(const std::string& programFolder);
