#include "markup/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/file_sync.h"
#include "platform/files.h"

namespace markup {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RANDOM_LETTERS = 12;
constexpr std::string_view MARK = ".zephra-save";

// Room for the dot, the random letters and the mark within a file name's 255 bytes.
constexpr std::size_t MAX_NAME_PART = 200;

// The start of the temporary's name: a dot and the target's name, cut short (never inside
// a UTF-8 character) when a long name would leave no room for the rest.
std::string TemporaryPrefix(const fs::path& path) {
    std::string name = path.filename().string();
    if (name.size() > MAX_NAME_PART) {
        std::size_t end = MAX_NAME_PART;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    return "." + name + ".";
}

// A hidden name beside the target that carries our mark and random letters, so that it
// is no file of the user's.
fs::path TemporaryName(const fs::path& path) {
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = TemporaryPrefix(path);
    for (std::size_t i = 0; i < RANDOM_LETTERS; ++i) name += LETTERS[random() % LETTERS.size()];
    name += MARK;
    return path.parent_path() / name;
}

bool IsTemporaryNameOf(const fs::path& path, std::string_view name) {
    const std::string prefix = TemporaryPrefix(path);
    if (name.size() != prefix.size() + RANDOM_LETTERS + MARK.size() || !name.starts_with(prefix) ||
        !name.ends_with(MARK))
        return false;
    return name.substr(prefix.size(), RANDOM_LETTERS).find_first_not_of(LETTERS) == std::string_view::npos;
}

// A save that was killed leaves its temporary file behind; only names that ours take are
// removed, and only regular files, so nothing of the user's goes.
void RemoveLeftOverTemporaries(const fs::path& path) {
    std::error_code error;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (IsTemporaryNameOf(path, it->path().filename().string()) && it->is_regular_file(ignored) &&
            !it->is_symlink(ignored))
            fs::remove(it->path(), ignored);
    }
}

// Opened only when no file had the name, so that it is never a link planted to make us
// write elsewhere nor a file someone else owns; another name is tried when one is taken.
std::FILE* CreateTemporary(const fs::path& path, fs::path& temporary, std::error_code& failure) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(path);
        errno = 0;
        if (std::FILE* file = platform::CreateNewFile(temporary)) return file;
        failure = std::error_code(errno ? errno : EIO, std::generic_category());
        if (errno != EEXIST) break;
    }
    return nullptr;
}

// A regular file that is replaced keeps its own permissions; anything else in its place
// (nothing, a link and whatever it points to) gives none of them to the new file.
fs::perms NewPermissions(const fs::path& path, FileAccess access) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!error && fs::is_regular_file(status)) return status.permissions();
    const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
    return access == FileAccess::OwnerOnly ? owner : owner | fs::perms::group_read | fs::perms::others_read;
}

bool Write(std::FILE* file, std::string_view content, std::error_code& failure) {
    errno = 0;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    written = written && platform::SyncFileToDisk(file);
    if (!written) failure = std::error_code(errno ? errno : EIO, std::generic_category());
    errno = 0;
    if (std::fclose(file) != 0 && written) {
        failure = std::error_code(errno ? errno : EIO, std::generic_category());
        written = false;
    }
    return written;
}

}  // namespace

bool SaveFileSafely(const fs::path& path, std::string_view content, FileAccess access, std::error_code* pFailure) {
    std::error_code failure;
    fs::path temporary;
    std::FILE* file = CreateTemporary(path, temporary, failure);
    if (!file) {
        if (pFailure) *pFailure = failure;
        return false;
    }
    // Set before any content is in it, so that private data is never readable by others.
    bool written = platform::SetFilePermissions(file, NewPermissions(path, access));
    if (!written) {
        failure = std::error_code(errno, std::generic_category());
        std::fclose(file);
    }
    written = written && Write(file, content, failure);
    if (written) {
        errno = 0;
        written = platform::MoveFileOver(temporary, path);
        if (!written) failure = std::error_code(errno ? errno : EIO, std::generic_category());
    }
    if (!written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        if (pFailure) *pFailure = failure;
        return false;
    }
    platform::SyncFolderToDisk(path.parent_path());
    RemoveLeftOverTemporaries(path);
    return true;
}

}  // namespace markup
