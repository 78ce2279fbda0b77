/*
 * Finds where a user's file lives, reads it with a verdict on how the read went, and writes it
 * back. A copy in the settings folder wins; otherwise the bare name is used, which resolves
 * against the working folder. SaveUserFile takes the state ReadUserFile gave and refuses to write
 * when it is Unreadable. If writing in the working folder fails, the settings folder is tried
 * next.
 */
#include "markup/user_files.h"

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "markup/markup_reader.h"
#include "markup/safe_save.h"
#include "platform/places.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> SettingsFolderPath(std::string_view name) {
    const std::optional<fs::path> folder = platform::UserSettingsFolder();
    if (!folder) return std::nullopt;
    return *folder / name;
}

bool IsThere(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // there.
    return fs::exists(fs::symlink_status(path, error));
}

// No one may write it: the user has said it is to stay as it is.
bool IsReadOnly(const fs::path& path) {
    using enum fs::perms;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // Mode 0444 counts as read-only and 0644 does not. A link is not a regular file, so it does
    // not count, and neither does a path whose status cannot be read.
    return !error && fs::is_regular_file(status) &&
           (status.permissions() & (owner_write | group_write | others_write)) == none;
}

// A path as UTF-8 text, whatever the system's own characters (UTF-16 on Windows).
std::string Shown(const fs::path& path) {
    // In C++20 u8string gives char8_t text, which does not convert to std::string, so it is copied
    // unit by unit.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void Report(std::string_view name, const fs::path& path, const std::string& what) {
    std::fprintf(stderr, "Zephra: %.*s was not saved: %s %s\n", int(name.size()), name.data(), Shown(path).c_str(),
                 what.c_str());
}

}  // namespace

fs::path UserFilePlace(std::string_view name) {
    const std::optional<fs::path> kept = SettingsFolderPath(name);
    return kept && IsThere(*kept) ? *kept : fs::path(name);
}

UserFile ReadUserFile(std::string_view name) {
    UserFile file;
    file.path = UserFilePlace(name);
    if (std::optional<std::string> text = markup::ReadMarkupFile(file.path)) {
        file.state = UserFileState::Read;
        file.text = std::move(*text);
    } else if (IsThere(file.path)) {
        std::error_code error;
        // A link to nothing holds nothing to lose.
        const bool dangling = fs::is_symlink(fs::symlink_status(file.path, error)) &&
                              fs::status(file.path, error).type() == fs::file_type::not_found;
        file.state = dangling ? UserFileState::Missing : UserFileState::Unreadable;
    }
    return file;
}

bool SaveUserFile(std::string_view name, std::string_view text, UserFileState readState) {
    const fs::path place = UserFilePlace(name);
    if (readState == UserFileState::Unreadable) {
        Report(name, place, "could not be read in full at start, so it is left as it is");
        return false;
    }
    if (IsReadOnly(place)) {
        Report(name, place, "is read-only and stays as it is");
        return false;
    }
    std::error_code failure;
    if (markup::SaveFileSafely(place, text, markup::FileAccess::OwnerOnly, &failure)) return true;
    const std::optional<fs::path> kept = SettingsFolderPath(name);
    // When the settings folder was the place just tried, there is nowhere left to go.
    if (!kept || place == *kept) {
        Report(name, place, "could not be written (" + failure.message() + ")");
        return false;
    }
    const std::string first = failure.message();
    std::error_code error;
    fs::create_directories(kept->parent_path(), error);
    // Success is judged by error, since create_directories also returns false when the folder
    // already exists.
    if (!error && markup::SaveFileSafely(*kept, text, markup::FileAccess::OwnerOnly, &error)) return true;
    std::fprintf(stderr, "Zephra: %.*s was not saved: neither in the working folder (%s) nor in %s (%s)\n",
                 int(name.size()), name.data(), first.c_str(), Shown(*kept).c_str(), error.message().c_str());
    return false;
}
