/*
 * Builds the tray menu's lines afresh from the given state alone, so equal states give equal
 * menus.
 */
#include "platform/tray.h"

namespace platform::tray {

// With the car parked and canTakeOff false, "Take off" is greyed and carries no command; with the
// car flying, the same line is an enabled "Park".
std::vector<MenuEntry> MenuEntries(const MenuState& state) {
    // The editor holds the car on the ground, but a flying car can always park.
    const bool flightEnabled = state.flying || state.canTakeOff;
    // A default entry is a separator: empty label, no check mark, no command.
    const MenuEntry separator;
    return {
        {state.panelShown ? "Hide panel" : "Show panel", true, std::nullopt, Command::TogglePanel},
        {state.flying ? "Park" : "Take off", flightEnabled, std::nullopt,
         flightEnabled ? std::optional(Command::TakeOffOrPark) : std::nullopt},
        {state.soundOn ? "Sound off" : "Sound on", true, std::nullopt, Command::ToggleSound},
        separator,
        {"Larger car", true, std::nullopt, Command::LargerCar},
        {"Smaller car", true, std::nullopt, Command::SmallerCar},
        separator,
        {"Start at login", true, state.startAtLogin, Command::ToggleStartAtLogin},
        separator,
        {"Quit", true, std::nullopt, Command::Quit},
    };
}

}  // namespace platform::tray
