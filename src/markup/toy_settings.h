// The toy's own settings, kept beside the user data file (whose lines are fixed) in
// "zephra-settings.conf": the car's size, where the user left the parked car and the
// panel, and whether a parked car hides under full-screen windows. Read once at start-up, written once at exit, in the same place and with the
// same care as the user data file (markup/user_files.h).
//
// The file is lines of "key=value"; unknown keys and broken lines are skipped, and a value
// that is not one the key takes leaves its default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* TOY_SETTINGS_FILE = "zephra-settings.conf";

// Farther than any screen reaches: such a place was not written by us.
inline constexpr int MAX_PLACE_COORDINATE = 1 << 16;

struct ScreenPlace {
    int x = 0, y = 0;
    bool operator==(const ScreenPlace&) const = default;
};

struct ToySettings {
    bool smallerCar = false;
    std::optional<ScreenPlace> car;    // the parked car's centre, in screen pixels
    std::optional<ScreenPlace> panel;  // the panel's upper-left corner
    bool hideUnderFullScreen = true;
    bool operator==(const ToySettings&) const = default;
};

std::string ToySettingsText(const ToySettings& settings);
ToySettings ParseToySettings(std::string_view text);

// The defaults when there is no file or it cannot be read.
ToySettings LoadToySettings();
// Leaves a file that LoadToySettings could not read in full, or a read-only one, as it is;
// does nothing before LoadToySettings has run.
void SaveToySettings(const ToySettings& settings);
