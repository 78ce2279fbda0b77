#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace platform {
namespace {

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR, or a private folder of this user's under /tmp.
std::optional<std::string> LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        struct stat info{};
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return std::string(runtime);
    }
    const std::string folder = "/tmp/zephra-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    // Someone else's folder or a planted link must not receive our lock file.
    if (!IsOwnPrivateFolder(folder)) return std::nullopt;
    return folder;
}

std::string FileNameFor(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name == "." || name == ".." ? "_" + name : name;
}

}  // namespace

std::optional<std::string> GetDesktopName() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::nullopt;
    std::string name = display;
    // ":0" and ":0.1" are one desktop: drop the screen number.
    const size_t colon = name.rfind(':');
    const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
    return name;
}

bool ClaimInstanceLock(const std::string& name) {
    static std::map<std::string, int> held;
    if (held.count(name)) return true;
    const auto folder = LockFolder();
    if (!folder) return true;  // nowhere to keep a lock: do not stop the program
    const std::string path = *folder + "/" + FileNameFor(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    held[name] = fd;
    return true;
}

}  // namespace platform
