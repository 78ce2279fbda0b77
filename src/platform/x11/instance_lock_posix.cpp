#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {
namespace {

// What keeps a folder from holding our lock file: empty when it is a folder of this user's
// that no one else may enter.
std::string FolderFault(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return path + " is a link";
    if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
    if (info.st_uid != getuid()) return path + " belongs to another user";
    if ((info.st_mode & 077) != 0) return path + " is open to other users";
    return {};
}

// $XDG_RUNTIME_DIR, or a private folder of this user's under /tmp; nullopt, with the
// reason in why, when neither will do.
std::optional<std::string> LockFolder(std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        struct stat info {};
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return std::string(runtime);
    }
    const std::string folder = "/tmp/zephra-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    // Someone else's folder or a planted link must not receive our lock file.
    why = FolderFault(folder);
    if (!why.empty()) return std::nullopt;
    return folder;
}

// Without a safe place for the lock the program runs unguarded, and says why.
bool RunUnguarded(const std::string& why) {
    std::fprintf(stderr, "zephra: the single-instance guard is off: %s\n", why.c_str());
    return true;
}

std::string FileNameFor(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name == "." || name == ".." ? "_" + name : name;
}

// Host names by which a display on this machine is reached over a local socket or the
// loopback interface.
bool IsThisMachine(std::string_view host) {
    if (host.empty() || host == "unix" || host == "localhost" || host == "127.0.0.1" || host == "::1") return true;
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The file descriptor of the lock this process holds, -1 for none.
int g_nHeldFile = -1;

}  // namespace

std::optional<std::string> DesktopNameOf(std::string_view display) {
    // [protocol/]host:number[.screen]; the protocol only says how to reach the server.
    if (const size_t slash = display.find('/'); slash != std::string_view::npos) display.remove_prefix(slash + 1);
    const size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return std::nullopt;
    while (host.size() > 1 && host.back() == ':') host.remove_suffix(1);  // DECnet's "host::0"
    number.remove_prefix(std::min(number.find_first_not_of('0'), number.size() - 1));
    return std::string(IsThisMachine(host) ? "" : host) + ":" + std::string(number);
}

namespace x11 {

std::optional<std::string> GetDesktopName() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::nullopt;
    // A display string Xlib cannot parse still names one desktop as it stands.
    return DesktopNameOf(display).value_or(display);
}

}  // namespace x11

bool ClaimInstanceLock(const std::string& name) {
    static std::map<std::string, int> held;
    if (auto found = held.find(name); found != held.end()) {
        g_nHeldFile = found->second;
        return true;
    }
    std::string why;
    const auto folder = LockFolder(why);
    if (!folder) return RunUnguarded(why);
    const std::string path = *folder + "/" + FileNameFor(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return RunUnguarded("cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    // Only our own plain file can carry the lock and its state.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        return RunUnguarded(path + " is not a plain file of this user");
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // the whole file, however long it grows
    if (fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        close(fd);
        if (error == EAGAIN || error == EACCES) return false;
        // A file system without locks must not stop the program either.
        return RunUnguarded("cannot lock " + path + ": " + std::strerror(error));
    }
    held[name] = fd;
    g_nHeldFile = fd;
    return true;
}

std::string ReadInstanceState() {
    if (g_nHeldFile < 0) return {};
    std::string state(256, '\0');
    const ssize_t length = pread(g_nHeldFile, state.data(), state.size(), 0);
    state.resize(length > 0 ? size_t(length) : 0);
    return state;
}

void WriteInstanceState(std::string_view state) {
    if (g_nHeldFile < 0) return;
    // Closing any descriptor of the file would drop the lock: the held one is the only one.
    if (ftruncate(g_nHeldFile, 0) == 0 && !state.empty()) {
        [[maybe_unused]] const ssize_t written = pwrite(g_nHeldFile, state.data(), state.size(), 0);
    }
}

}  // namespace platform
