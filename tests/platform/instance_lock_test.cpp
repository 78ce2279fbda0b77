// The single-instance lock: one holder per desktop, whatever the display string looks
// like, never held by a forked child, and gone with its holder however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
