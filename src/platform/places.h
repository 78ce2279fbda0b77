// Where the program's files are: its data files in the working folder or beside the
// program, and the user's own settings in the per-user settings folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The folder that holds the running program, or nothing when the system does not say.
std::optional<std::filesystem::path> ProgramFolder();

// A data file by its name relative to the program folder: the working folder's when it
// holds a regular file of that name, else the one beside the program. The name itself
// when neither has the file, so that opening it fails as a missing file.
std::filesystem::path FindDataFile(const std::filesystem::path& name);

// The folder for the user's own settings of this program (on Linux $XDG_CONFIG_HOME/Zephra,
// default ~/.config/Zephra; relative values are ignored, as the XDG rules say), or nothing
// when no such place is known. It need not exist yet.
std::optional<std::filesystem::path> UserSettingsFolder();

}  // namespace platform
