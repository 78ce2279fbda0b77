#pragma once

#include "uninstall/removal_places.h"
#include "uninstall/removal_report.h"

#include <functional>

inline constexpr int DIALOG_BUTTON_UNINSTALL = 1;
inline constexpr int DIALOG_BUTTON_CANCEL = 2;

inline constexpr int REMOVAL_PAUSE_MS = 800;

// What the removal needs from the screen and the clock, so that it runs without a display.
struct UninstallUi {
    std::function<bool()> createBackground;
    std::function<int()> confirm;          // the button chosen; anything but "UnInstall" cancels
    std::function<void(const std::vector<LeftBehind>&)> showResult;
    std::function<void(int)> pauseMilliseconds;
};

// The whole run: background, confirmation, the removal steps in their order, the result.
// A step that leaves something behind does not stop the others. Returns EXIT_CANCELLED,
// EXIT_REMOVED, or EXIT_PARTLY_REMOVED when anything was left behind.
int RunUninstall(const RemovalPlaces& places, const UninstallUi& ui);
