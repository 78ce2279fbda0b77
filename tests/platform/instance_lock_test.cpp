// The single-instance lock: one holder per desktop, whatever the display string looks
// like, never held by a forked child, and gone with its holder however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/instance_lock.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(DesktopName, OneDesktopHasOneName) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct Case {
        std::string display;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {":1", ":1"},
        {"unix:1", ":1"},
        {":1.0", ":1"},
        {"unix:1.2", ":1"},
        {"localhost:1", ":1"},
        {std::string(host) + ":1", ":1"},
        {"unix/:1", ":1"},
        {":01", ":1"},
        {":0", ":0"},
        {"otherhost:1", "otherhost:1"},
        {"tcp/otherhost:1.0", "otherhost:1"},
        {"otherhost::1", "otherhost:1"},
        {"", std::nullopt},
        {"nocolon", std::nullopt},
        {":", std::nullopt},
        {":x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DesktopNameOf(c.display), c.name) << '"' << c.display << '"';
}

// Runs body in a child process and returns its exit code.
template <typename Body>
int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct RuntimeFolder {
    fs::path path = fs::temp_directory_path() / ("zephra-lock-" + std::to_string(getpid()));
    RuntimeFolder() {
        fs::create_directories(path);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() { fs::remove_all(path); }
};

TEST(InstanceLock, AForkedChildOfTheHolderDoesNotKeepTheLock) {
    RuntimeFolder runtime;
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    // The holder forks a child (as SDL does for a message box) and is then killed.
    const pid_t holder = fork();
    if (holder == 0) {
        if (!platform::ClaimInstanceLock("-:77")) _exit(1);
        if (fork() == 0) {
            char byte;
            [[maybe_unused]] ssize_t got = read(toChild[0], &byte, 1);  // lives on until told
            _exit(0);
        }
        [[maybe_unused]] ssize_t put = write(fromChild[1], "x", 1);
        pause();
    }
    char byte;
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);
    EXPECT_EQ(InChild([] { return platform::ClaimInstanceLock("-:77") ? 0 : 1; }), 1) << "the holder lives";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(InChild([] { return platform::ClaimInstanceLock("-:77") ? 0 : 1; }), 0)
        << "the holder's forked child kept the lock";
    EXPECT_EQ(InChild([] { return platform::ClaimInstanceLock("-:78") ? 0 : 1; }), 0) << "another desktop";
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
}

TEST(InstanceLock, TheStateOutlivesAKilledHolder) {
    RuntimeFolder runtime;
    EXPECT_EQ(InChild([] {
                  if (!platform::ClaimInstanceLock("-:79")) return 1;
                  platform::WriteInstanceState("remembered\n");
                  raise(SIGKILL);
                  return 2;
              }),
              128 + SIGKILL);
    EXPECT_EQ(InChild([] {
                  if (!platform::ClaimInstanceLock("-:79")) return 1;
                  return platform::ReadInstanceState() == "remembered\n" ? 0 : 3;
              }),
              0);
}

// A file system whose locks fail: every F_SETLK of this process gets ENOLCK.
void FailLocks() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETLK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// Places that someone else planted or that do not work. The claimant is a user of its own
// (when the test runs as root, a made-up one), so that what root made here is another
// user's; each case lets it claim the lock and looks at what it said and wrote.
TEST(InstanceLock, WithoutASafePlaceTheGuardIsOffAndSaysWhy) {
    if (getuid() != 0) GTEST_SKIP() << "planting another user's folder in /tmp needs root";
    const uid_t user = 60000 + uid_t(getpid() % 5000);
    const fs::path fallback = "/tmp/zephra-" + std::to_string(user);
    const fs::path scratch = fs::temp_directory_path() / ("zephra-planted-" + std::to_string(getpid()));
    const fs::path runtime = scratch / "runtime", target = scratch / "target", said = scratch / "said";
    const auto owned = [user](const fs::path& path, fs::perms perms) {
        fs::create_directories(path);
        fs::permissions(path, perms);
        EXPECT_EQ(chown(path.c_str(), user, user), 0);
    };
    const auto openFolderWithLink = [&](bool ours) {
        fs::create_directory(fallback);
        fs::permissions(fallback, fs::perms::all);
        if (ours) {
            EXPECT_EQ(chown(fallback.c_str(), user, user), 0);
        }
        fs::create_symlink(target / "victim", fallback / "-:90");
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool useRuntime;  // XDG_RUNTIME_DIR names the runtime folder; else it is unset
        bool failLocks;
        std::string says;  // empty: the guard is on and nothing is said
    };
    const Case cases[] = {
        {"a private runtime folder", [&] { owned(runtime, fs::perms::owner_all); }, true, false, ""},
        {"an unwritable runtime folder", [&] { fs::create_directories(runtime); }, true, false,
         "cannot open " + (runtime / "-:90").string() + ": Permission denied"},
        {"locks that fail", [&] { owned(runtime, fs::perms::owner_all); }, true, true,
         "cannot lock " + (runtime / "-:90").string() + ": No locks available"},
        {"a link", [&] { fs::create_directory_symlink(target, fallback); }, false, false, " is a link"},
        {"a file", [&] { std::ofstream(fallback) << "planted"; }, false, false, " is not a folder"},
        {"another user's open folder with a link", [&] { openFolderWithLink(false); }, false, false,
         " belongs to another user"},
        {"an open folder of ours with a link", [&] { openFolderWithLink(true); }, false, false,
         " is open to other users"},
    };
    for (const Case& c : cases) {
        fs::remove_all(fallback);
        fs::remove_all(scratch);
        owned(target, fs::perms::owner_all);
        c.plant();
        const int code = InChild([&] {
            const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDERR_FILENO);
            if (c.useRuntime)
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            else
                unsetenv("XDG_RUNTIME_DIR");
            if (setgid(user) != 0 || setuid(user) != 0) return 2;
            if (c.failLocks) FailLocks();
            return platform::ClaimInstanceLock("-:90") ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << c.what << ": the program was stopped";
        std::ifstream file(said);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        if (c.says.empty()) {
            EXPECT_EQ(text, "") << c.what;
            EXPECT_TRUE(fs::is_regular_file(runtime / "-:90")) << c.what;
        } else {
            const std::string start = "zephra: the single-instance guard is off: ";
            EXPECT_EQ(text.substr(0, start.size()), start) << c.what;
            EXPECT_NE(text.find(c.says), std::string::npos) << c.what << " said: " << text;
            EXPECT_TRUE(!text.empty() && text.find('\n') == text.size() - 1) << c.what << ": not one line: " << text;
        }
        EXPECT_TRUE(fs::is_empty(target)) << c.what << ": written through a planted link";
    }
    fs::remove_all(fallback);
    fs::remove_all(scratch);
}

TEST(TiedChildren, AChildForkedMeanwhileDiesWithItsKilledParent) {
    int fromChild[2];
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t parent = fork();
    if (parent == 0) {
        platform::TiedChildren tied;
        if (fork() == 0) {
            close(fromChild[0]);
            [[maybe_unused]] ssize_t put = write(fromChild[1], "x", 1);
            pause();  // the write end stays open while this child lives
            _exit(0);
        }
        pause();
    }
    close(fromChild[1]);
    char byte;
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);  // the grandchild runs, tied
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    // The read sees the end of the pipe only once the grandchild is gone too.
    EXPECT_EQ(read(fromChild[0], &byte, 1), 0);
}

}  // namespace
