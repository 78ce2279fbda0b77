#pragma once

#include <string>

// Where an installation keeps its pieces. A per-user installation follows the XDG base
// and user directories; a system-wide one uses fixed folders. An empty string means the
// place could not be determined and is left alone.
struct RemovalPlaces {
    std::string startMenuEntry;   // .../applications/Zephra.desktop
    std::string menuFolder;       // .../applications/PomlyDesktopToys/Zephra
    std::string desktopEntry;     // <desktop folder>/Zephra.desktop
    std::string programFolder;    // .../qlx/Zephra
    std::string registration;     // .../uninstall/Pomly_Zephra
    std::string autostartEntry;   // <config home>/autostart/zephra.desktop, written by the toy
};

enum class InstallScope { User, System };

// The variables the places depend on, as read from the process environment.
struct UserEnvironment {
    std::string home;
    std::string dataHome;     // XDG_DATA_HOME
    std::string configHome;   // XDG_CONFIG_HOME
};

inline constexpr const char* SYSTEM_PROGRAM_FOLDER = "/opt/qlx/Zephra";

inline constexpr const char* START_MENU_ENTRY_TAIL = "applications/Zephra.desktop";
inline constexpr const char* MENU_FOLDER_TAIL = "applications/PomlyDesktopToys/Zephra";
inline constexpr const char* DESKTOP_ENTRY_TAIL = "Zephra.desktop";
inline constexpr const char* PROGRAM_FOLDER_TAIL = "qlx/Zephra";
inline constexpr const char* REGISTRATION_TAIL = "uninstall/Pomly_Zephra";
inline constexpr const char* AUTOSTART_ENTRY_TAIL = "autostart/zephra.desktop";

UserEnvironment UserEnvironmentFromProcess();

// The desktop folder: XDG_DESKTOP_DIR of the user-dirs.dirs file, else $HOME/Desktop.
std::string DesktopFolder(const UserEnvironment& env);

RemovalPlaces PlacesFor(InstallScope scope, const UserEnvironment& env);

// A system-wide installation is recognised by the uninstaller running from its folder.
InstallScope ScopeOfProgramFolder(const std::string& programFolder);

// True when path is absolute, already in normal form, and ends in the components of tail
// with at least one component before them; anything else is never removed.
bool IsExpectedPlace(const std::string& path, const std::string& tail);
