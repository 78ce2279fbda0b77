#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Without O_NONBLOCK, opening a FIFO waits for the other end.
int OpenRegular(const std::filesystem::path& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return -1;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    // Reads of a regular file never block anyway; descriptors handed on get the usual mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path) { return OpenRegular(path, O_RDONLY); }

int CreateRegularFile(const std::filesystem::path& path) {
    // Emptied only once it is known to be a plain file.
    const int fd = OpenRegular(path, O_WRONLY | O_CREAT);
    if (fd >= 0 && ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    struct stat info{};
    std::optional<std::vector<std::uint8_t>> result;
    if (fstat(fd, &info) == 0 && info.st_size >= 0 && std::uint64_t(info.st_size) <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // shortened while we read: not the whole file
            done += std::size_t(got);
        }
        if (done == bytes.size()) result = std::move(bytes);
    }
    close(fd);
    return result;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const int fd = CreateRegularFile(path);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += std::size_t(put);
    }
    return close(fd) == 0 && done == bytes.size();
}

bool SetFilePermissions(std::FILE* file, std::filesystem::perms permissions) {
    return ::fchmod(::fileno(file), static_cast<mode_t>(permissions) & 07777) == 0;
}

}  // namespace platform
