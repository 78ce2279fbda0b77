// The toy's icon in the desktop's tray (the notification area of panels, bars and the
// taskbar) with its menu. The tray shows the icon once a tray host runs, also when one
// starts later (or starts again); without one, or without a session, nothing shows and
// nothing else changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::tray {

// What the user chose: a click on the icon or one of the menu's items.
enum class Command {
    TogglePanel,   // the icon's click, or "Show panel" / "Hide panel"
    TakeOffOrPark,
    ToggleSound,
    LargerCar,
    SmallerCar,
    ToggleStartAtLogin,
    Quit,
};

// What the menu shows; the labels follow it.
struct MenuState {
    bool panelShown = true;
    bool flying = false;
    bool canTakeOff = true;  // false greys "Take off" (while the editor has the car)
    bool soundOn = true;
    bool startAtLogin = false;
    bool operator==(const MenuState&) const = default;
};

// One line of the menu, as every backend shows it.
struct MenuEntry {
    std::string label;  // empty for a separator
    bool enabled = true;
    std::optional<bool> checked;     // nothing: the entry has no check mark
    std::optional<Command> command;  // what choosing it does; nothing for a separator
    bool operator==(const MenuEntry&) const = default;
};

// The menu's lines from top to bottom; the labels follow the state.
std::vector<MenuEntry> MenuEntries(const MenuState& state);

// One size of the icon: rows from the top, 4 bytes per pixel R, G, B, A.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Item {
    std::string id;     // the application's name for itself, e.g. "zephra"
    std::string title;  // shown as the icon's name and tooltip
    std::string tooltip;
    std::string iconName;  // the icon theme's name of the icon
    std::vector<IconPicture> icons;
};

// Offers the item to the desktop's tray; false when the item cannot be offered at all
// (on Linux: there is no session bus).
bool Start(const Item& item, const MenuState& state);
// The menu follows the state; hosts hear of a change only when there is one.
void SetMenuState(const MenuState& state);
// Serves what the tray host has sent and returns the next command chosen, if any. When the
// session bus goes away the tray ends quietly.
std::optional<Command> NextCommand();
void Stop();

}  // namespace platform::tray
