#include "platform/shell_open.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr auto OPENER_WAIT = std::chrono::milliseconds(200);
constexpr auto POLL_STEP = std::chrono::milliseconds(2);

// Openers that outlived their wait; each is reaped once it ends.
std::vector<pid_t> g_pendingOpeners;

bool Reaped(pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

// The child starts clean: default signal dispositions, nothing blocked, no descriptor of
// ours but the standard output and error, and no terminal input.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// Only web addresses go to the opener: anything else (a file, a script, an option such as
// "--version") would be the opener's to act on, not a page to show.
bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), address.begin(),
                                                         [](char a, char b) { return a == std::tolower(uint8_t(b)); }))
            return true;
    }
    return false;
}

}  // namespace

bool OpenAddress(const std::string& address) {
    ReapOpeners();
    if (!IsWebAddress(address)) return false;
    SpawnSetup setup;
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + OPENER_WAIT;
    while (!Reaped(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            g_pendingOpeners.push_back(pid);
            break;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    return true;
}

void ReapOpeners() {
    if (g_pendingOpeners.empty()) return;
    std::erase_if(g_pendingOpeners, Reaped);
}

}  // namespace platform
