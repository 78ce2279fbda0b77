// The tray menu's lines for the toy's states, as every backend shows them.
#include <gtest/gtest.h>

#include "platform/tray.h"

namespace {

using platform::tray::Command;
using platform::tray::MenuEntries;
using platform::tray::MenuEntry;
using platform::tray::MenuState;

TEST(TrayMenu, LabelsChecksAndCommandsFollowTheState) {
    const struct {
        const char* name;
        // The flags in order: panel shown, flying, flight allowed, sound on, start at login. The
        // third matters only while parked: {true, false, false, ...} disables "Take off", yet
        // {true, true, false, ...} keeps "Park" enabled.
        MenuState state;
        std::vector<std::string> labels;
        bool flightEnabled;
        bool startAtLoginChecked;
    } cases[] = {
        {"parked with the panel", {true, false, true, true, false},
         {"Hide panel", "Take off", "Sound off", "", "Larger car", "Smaller car", "", "Start at login", "", "Quit"},
         true, false},
        {"flying, hidden, muted", {false, true, true, false, true},
         {"Show panel", "Park", "Sound on", "", "Larger car", "Smaller car", "", "Start at login", "", "Quit"},
         true, true},
        {"the editor holds the car", {true, false, false, true, false},
         {"Hide panel", "Take off", "Sound off", "", "Larger car", "Smaller car", "", "Start at login", "", "Quit"},
         false, false},
        {"a flying car can always park", {true, true, false, true, true},
         {"Hide panel", "Park", "Sound off", "", "Larger car", "Smaller car", "", "Start at login", "", "Quit"},
         true, true},
    };
    // Matches the labels by index; the nullopt at 3, 6 and 8 belongs to the separators, whose
    // labels are empty.
    const std::optional<Command> commands[] = {
        Command::TogglePanel, Command::TakeOffOrPark, Command::ToggleSound, std::nullopt, Command::LargerCar,
        Command::SmallerCar,  std::nullopt,           Command::ToggleStartAtLogin, std::nullopt, Command::Quit,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MenuEntry> entries = MenuEntries(c.state);
        // Must stop the test on a mismatch, as the loop indexes labels and commands by the
        // entries' count.
        ASSERT_EQ(entries.size(), c.labels.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const MenuEntry& entry = entries[i];
            EXPECT_EQ(entry.label, c.labels[i]) << i;
            // The positions of the take off or park line and the start at login line in the lists
            // above.
            const bool flight = i == 1, login = i == 7;
            EXPECT_EQ(entry.enabled, !flight || c.flightEnabled) << entry.label;
            // A disabled flight line must also lose its command, so choosing it can do nothing.
            EXPECT_EQ(entry.command, flight && !c.flightEnabled ? std::nullopt : commands[i]) << entry.label;
            // No value means a line without a check mark, which differs from false, an unticked
            // one.
            EXPECT_EQ(entry.checked, login ? std::optional(c.startAtLoginChecked) : std::nullopt) << entry.label;
        }
    }
}

}  // namespace
