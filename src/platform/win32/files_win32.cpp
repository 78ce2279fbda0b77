#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

// A disk file and no folder; named pipes, consoles and devices count as missing.
bool IsRegular(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The handle as a C run-time descriptor in binary mode, which owns it from then on.
int OpenRegular(const std::filesystem::path& path, DWORD access, DWORD disposition, int flags) {
    const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    if (!IsRegular(handle)) {
        CloseHandle(handle);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path) {
    return OpenRegular(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
}

int CreateRegularFile(const std::filesystem::path& path) {
    // Emptied only once it is known to be a plain file.
    const int fd = OpenRegular(path, GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY);
    if (fd >= 0 && _chsize_s(fd, 0) != 0) {
        _close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    const long long size = _filelengthi64(fd);
    if (size >= 0 && std::uint64_t(size) <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const unsigned chunk = unsigned(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            const int got = _read(fd, bytes.data() + done, chunk);
            if (got <= 0) break;  // shortened while we read: not the whole file
            done += std::size_t(got);
        }
        if (done == bytes.size()) result = std::move(bytes);
    }
    _close(fd);
    return result;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const int fd = CreateRegularFile(path);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const unsigned chunk = unsigned(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const int put = _write(fd, bytes.data() + done, chunk);
        if (put <= 0) break;
        done += std::size_t(put);
    }
    return _close(fd) == 0 && done == bytes.size();
}

// Windows keeps who may read a file in the folder's access list, which a new file inherits:
// a user's settings folder is the user's alone. What is left to carry over is whether the
// file may be written at all, its read-only attribute.
bool SetFilePermissions(std::FILE* file, std::filesystem::perms permissions) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    FILE_BASIC_INFO info{};
    if (handle == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        return false;
    const bool readOnly = (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    const DWORD attributes = readOnly ? info.FileAttributes | FILE_ATTRIBUTE_READONLY
                                      : info.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (attributes == info.FileAttributes) return true;
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

}  // namespace platform
