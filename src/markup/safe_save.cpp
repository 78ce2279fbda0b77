#include "markup/safe_save.h"

#include <cstdio>
#include <system_error>

#include "platform/file_sync.h"

namespace markup {

namespace {

// Opens the temporary file only when it does not exist yet, so that it is never a link
// planted to make us write elsewhere. One left by a killed save is removed first.
std::FILE* CreateTemporary(const std::filesystem::path& temporary) {
    if (std::FILE* file = platform::CreateNewFile(temporary)) return file;
    std::error_code error;
    std::filesystem::remove(temporary, error);
    return platform::CreateNewFile(temporary);
}

}  // namespace

bool SaveFileSafely(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = CreateTemporary(temporary);
    if (!file) return false;

    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    written = written && platform::SyncFileToDisk(file);
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written) {
        // The replaced file's permissions carry over, as when it is rewritten in place.
        const auto status = std::filesystem::status(path, error);
        if (!error && std::filesystem::is_regular_file(status))
            std::filesystem::permissions(temporary, status.permissions(), error);
        written = platform::MoveFileOver(temporary, path);
    }
    if (!written) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    platform::SyncFolderToDisk(path.parent_path());
    return true;
}

}  // namespace markup
