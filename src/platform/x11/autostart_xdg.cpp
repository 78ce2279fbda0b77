#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "autostart_xdg.h"
#include "platform/autostart.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* ENTRY_NAME = "zephra.desktop";

std::optional<fs::path> ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return fs::path(config);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".config";
    return std::nullopt;
}

std::optional<fs::path> RunningProgram() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return std::nullopt;
    return program;
}

// A desktop entry's string value: backslashes are its only escape of printable text.
std::string EntryString(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Exec quotes its argument and escapes the characters that mean something inside the
// quotes, then is a string value itself; a percent sign would start a field code.
std::string ExecArgument(const std::string& program) {
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string exec;
    for (const char c : EntryString(quoted)) {
        exec += c;
        if (c == '%') exec += '%';
    }
    return exec;
}

std::string EntryFor(const fs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zephra\n"
           "Comment=A flying car over the desktop\n"
           "Exec=" + ExecArgument(program.string()) + "\n"
           "Path=" + EntryString(program.parent_path().string()) + "\n"
           "Icon=zephra\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += size_t(n);
    }
    return true;
}

// The folder itself, opened without following a link in its last name, so that the
// entry goes where it was asked to go.
int OpenAutostartFolder(const fs::path& folder, bool create) {
    if (create) {
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool WriteEntry(const fs::path& folder, const std::string& text) {
    const int dir = OpenAutostartFolder(folder, true);
    if (dir < 0) return false;
    const std::string temporary = std::string(".") + ENTRY_NAME + "." + std::to_string(getpid()) + ".tmp";
    unlinkat(dir, temporary.c_str(), 0);
    const int fd = openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool done = fd >= 0 && WriteAll(fd, text) && fsync(fd) == 0;
    if (fd >= 0) done = close(fd) == 0 && done;
    // The rename replaces the name, a link included, never what a link points at.
    done = done && renameat(dir, temporary.c_str(), dir, ENTRY_NAME) == 0;
    if (!done && fd >= 0) unlinkat(dir, temporary.c_str(), 0);
    if (done) fsync(dir);
    close(dir);
    return done;
}

bool RemoveEntry(const fs::path& folder) {
    const int dir = OpenAutostartFolder(folder, false);
    if (dir < 0) return errno == ENOENT;
    const bool done = unlinkat(dir, ENTRY_NAME, 0) == 0 || errno == ENOENT;
    close(dir);
    return done;
}

}  // namespace

std::optional<fs::path> AutostartEntryPath() {
    const auto config = ConfigHome();
    if (!config) return std::nullopt;
    return *config / "autostart" / ENTRY_NAME;
}

bool IsStartingAtLogin() {
    const auto entry = AutostartEntryPath();
    struct stat info {};
    return entry && lstat(entry->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SetStartAtLogin(bool start) {
    const auto entry = AutostartEntryPath();
    if (!entry) return false;
    if (!start) return RemoveEntry(entry->parent_path());
    const auto program = RunningProgram();
    // A line break would end the entry's line and start another key.
    if (!program || program->string().find_first_of("\n\r") != std::string::npos) return false;
    return WriteEntry(entry->parent_path(), EntryFor(*program));
}

}  // namespace platform
