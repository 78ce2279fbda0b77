/*
 * Works out where the pieces of an installation lie by joining fixed tails to base folders.
 * UserEnvironmentFromProcess reads the variables into a struct, and the functions that need them
 * take them from there. An empty string stands for an unknown place, and XdgBase and PlaceUnder
 * hand it on rather than build a path from it. Paths are treated as text: nothing here checks that
 * a place exists or resolves links.
 */
#include "uninstall/xdg_places.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

const char* const START_MENU_ENTRY_TAIL = "applications/Zephra.desktop";
const char* const MENU_FOLDER_TAIL = "applications/PomlyDesktopToys/Zephra";
const char* const DESKTOP_ENTRY_TAIL = "Zephra.desktop";
const char* const PROGRAM_FOLDER_TAIL = "qlx/Zephra";
const char* const AUTOSTART_ENTRY_TAIL = "autostart/zephra.desktop";

namespace {

namespace fs = std::filesystem;

std::string EnvironmentValue(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    // Unset and empty variables both become "", which XdgBase answers with the home default.
    return pszValue != nullptr ? pszValue : "";
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string Join(const std::string& base, const std::string& tail)
{
    // The tail has to be relative: joining an absolute one would drop the base altogether.
    return (fs::path(base) / tail).lexically_normal().string();
}

// Relative XDG values are invalid by the XDG rules and fall back to the home default;
// without an absolute home there is no per-user place at all.
std::string XdgBase(const std::string& value, const std::string& home, const char* pszHomeDefault)
{
    if (IsAbsolute(value))
        return value;
    if (IsAbsolute(home))
        return Join(home, pszHomeDefault);
    return "";
}

std::string PlaceUnder(const std::string& base, const char* pszTail)
{
    // Joining a tail to an empty base would give a relative path such as
    // "autostart/zephra.desktop", which would be looked up in the current directory.
    return base.empty() ? "" : Join(base, pszTail);
}

// user-dirs.dirs lines read XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path in quotes.
std::string DesktopFromUserDirs(const std::string& line, const std::string& home)
{
    static const std::string key = "XDG_DESKTOP_DIR=\"";
    // The size check asks for a closing quote of its own: a line that is just the key ends in '"'
    // too, but that is the opening one.
    if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
        return "";
    const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    static const std::string homePrefix = "$HOME";
    // $HOME must be the whole value or be followed by '/', so "$HOMEWORK/x" is not taken for the
    // home folder. With home /home/u, "$HOME/Desk" becomes /home/u/Desk.
    if (value.compare(0, homePrefix.size(), homePrefix) == 0 &&
        (value.size() == homePrefix.size() || value[homePrefix.size()] == '/'))
        return IsAbsolute(home) ? (fs::path(home).string() + value.substr(homePrefix.size())) : "";
    return IsAbsolute(value) ? value : "";
}

} // namespace

UserEnvironment UserEnvironmentFromProcess()
{
    return {EnvironmentValue("HOME"), EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("XDG_CONFIG_HOME")};
}

std::string DesktopFolder(const UserEnvironment& env)
{
    std::string desktop = IsAbsolute(env.home) ? Join(env.home, "Desktop") : "";
    const std::string configHome = XdgBase(env.configHome, env.home, ".config");
    if (configHome.empty())
        return desktop;
    std::ifstream userDirs(Join(configHome, "user-dirs.dirs"));
    for (std::string line; std::getline(userDirs, line);) {
        // A later usable line replaces an earlier one, as when a shell reads the file. If the file
        // cannot be opened the loop does not run and the default stays.
        if (std::string found = DesktopFromUserDirs(line, env.home); !found.empty())
            desktop = fs::path(found).lexically_normal().string();
    }
    return desktop;
}

RemovalPlaces PlacesFor(InstallScope scope, const UserEnvironment& env)
{
    const std::string desktop = DesktopFolder(env);
    RemovalPlaces places;
    places.desktopEntry = PlaceUnder(desktop, DESKTOP_ENTRY_TAIL);
    // The toy's start at login belongs to the user who chose it, in either scope.
    places.autostartEntry = PlaceUnder(XdgBase(env.configHome, env.home, ".config"), AUTOSTART_ENTRY_TAIL);
    // This applies to both scopes, because the desktop and autostart entries come from the user's
    // folders even for a system-wide installation.
    if (!IsAbsolute(env.home))
        places.unknownWhy = "HOME is not set to an absolute folder";
    if (scope == InstallScope::System) {
        places.startMenuEntry = PlaceUnder("/usr/local/share", START_MENU_ENTRY_TAIL);
        places.menuFolder = PlaceUnder("/usr/local/share", MENU_FOLDER_TAIL);
        places.programFolder = SYSTEM_PROGRAM_FOLDER;
        places.registration = PlaceUnder("/var/lib", REGISTRATION_TAIL);
        return places;
    }
    const std::string dataHome = XdgBase(env.dataHome, env.home, ".local/share");
    places.startMenuEntry = PlaceUnder(dataHome, START_MENU_ENTRY_TAIL);
    places.menuFolder = PlaceUnder(dataHome, MENU_FOLDER_TAIL);
    places.programFolder = IsAbsolute(env.home) ? Join(env.home, ".local/opt/qlx/Zephra") : "";
    places.registration = PlaceUnder(dataHome, REGISTRATION_TAIL);
    return places;
}

InstallScope ScopeOfProgramFolder(const std::string& programFolder)
{
    // Compares whole normalised paths: "/opt/qlx/./Zephra" matches, while a folder below it or a
    // link to it counts as per-user.
    return fs::path(programFolder).lexically_normal() == fs::path(SYSTEM_PROGRAM_FOLDER)
        ? InstallScope::System : InstallScope::User;
}
