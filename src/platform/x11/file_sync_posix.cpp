/*
 * Pushes a file's contents, and separately a folder's entries, through to the disk with fsync.
 */
#include "platform/file_sync.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool SyncFileToDisk(std::FILE* file) {
    // fsync covers only what the kernel already holds, so the stdio buffer goes first.
    if (std::fflush(file) != 0) return false;
    int result;
    do result = ::fsync(::fileno(file));
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void SyncFolderToDisk(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform
