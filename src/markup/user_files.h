// Where the files of the user's own (the user data, the toy's settings) are kept: in the
// working folder (the program folder), or, when that folder cannot be written, as after a
// system-wide install, in the per-user settings folder the platform names; once a copy is
// there, that copy is read and written first.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

enum class UserFileState {
    Missing,     // nothing under the name: the values in memory stand
    Read,        // read in full
    Unreadable,  // something is there that could not be read in full (no right, too large,
                 // not a regular file): it must not be written over
};

struct UserFile {
    std::filesystem::path path;  // where it was looked for
    UserFileState state = UserFileState::Missing;
    std::string text;  // when read
};

// The copy in the settings folder when there is one, else the working folder's.
std::filesystem::path UserFilePlace(std::string_view name);

UserFile ReadUserFile(std::string_view name);

// Writes the text where the file is kept, only the user may read a new file. Nothing is
// written over a file this run could not read (readState Unreadable), nor over one that
// is read-only; then, and when no place can take the file, one line on standard error
// says so. True when the text is saved.
bool SaveUserFile(std::string_view name, std::string_view text, UserFileState readState);
