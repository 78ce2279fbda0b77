#pragma once

#include <string>

// Where an installation keeps its pieces, as the platform's places find them. An empty
// string means the place could not be determined, for the reason in unknownWhy.
struct RemovalPlaces {
    std::string startMenuEntry;
    std::string menuFolder;
    std::string desktopEntry;
    std::string programFolder;
    std::string registration;
    // The toy's start at login: a file, or on Windows the Run key's value, written
    // "HKCU\...\Run\Zephra"; empty when its place is not known, and then not looked for.
    std::string autostartEntry;
    std::string unknownWhy;
};

enum class InstallScope { User, System };

// The names each of the places ends in, as the platform's places name them; null where the
// place is no file and its removal checks it.
extern const char* const START_MENU_ENTRY_TAIL;
extern const char* const MENU_FOLDER_TAIL;
extern const char* const DESKTOP_ENTRY_TAIL;
extern const char* const PROGRAM_FOLDER_TAIL;
extern const char* const AUTOSTART_ENTRY_TAIL;

// True when path (UTF-8) is absolute, already in normal form, and ends in the components
// of tail with at least one folder before them; anything else is never removed.
bool IsExpectedPlace(const std::string& path, const std::string& tail);
