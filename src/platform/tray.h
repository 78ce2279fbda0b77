// The toy's icon in the desktop's tray (the notification area of panels and bars) with its
// menu. The tray shows the icon once a tray host runs, also when one starts later; without
// one, or without a session, nothing shows and nothing else changes.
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

// Connects to the session bus and offers the item; false when there is no session bus.
bool Start(const Item& item, const MenuState& state);
// The menu follows the state; hosts hear of a change only when there is one.
void SetMenuState(const MenuState& state);
// Serves what the bus has sent and returns the next command chosen, if any. When the bus
// goes away the tray ends quietly.
std::optional<Command> NextCommand();
void Stop();

}  // namespace platform::tray
