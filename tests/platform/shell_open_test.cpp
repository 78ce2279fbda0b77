// Opening an address: the opener gets it as its one argument with no shell between, a
// missing opener is reported as not started, and an opener that outlives the wait is
// reaped once it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/shell_open.h"

namespace {

namespace fs = std::filesystem;

class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("zephra-open-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        // Copied before setenv replaces it. An unset PATH is kept as "" and comes back as an empty
        // one.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // With this folder alone on the PATH no installed xdg-open can be found, so a test that
        // makes no opener has none. Scripts must therefore use shell builtins or full paths.
        setenv("PATH", m_folder.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_folder);
    }
    // An opener that runs the shell lines, its arguments in "$@".
    void MakeOpener(const std::string& body) {
        const fs::path script = m_folder / "xdg-open";
        // The temporary stream closes at the end of this statement; Linux refuses to run a file
        // that is still open for writing.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    // A file that does not exist reads as "", which the wait for the pid file relies on.
    std::string Read(const char* name) {
        std::ifstream file(m_folder / name);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    fs::path m_folder;
    std::string m_oldPath;
};

TEST_F(ShellOpen, TheAddressIsTheOpenersOneArgumentAsItStands) {
    MakeOpener("echo $# > '" + (m_folder / "count").string() + "'; printf %s \"$1\" > '" +
               (m_folder / "first").string() + "'");
    // A shell would split this at the & and ; and expand the $(...), so the count of 1 and the
    // unchanged text show that none parsed it.
    const std::string hostile = "https://x.example/?a=1&b=$(touch pwned) `id`;|\"' *";
    ASSERT_TRUE(platform::OpenAddress(hostile));
    EXPECT_EQ(Read("count"), "1\n");
    EXPECT_EQ(Read("first"), hostile);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ShellOpen, OnlyAWebAddressReachesTheOpener) {
    // Appending keeps a line for each start, so a refused address that still reached the opener
    // would show up in the comparison.
    MakeOpener("printf '%s\\n' \"$1\" >> '" + (m_folder / "opened").string() + "'");
    struct Case {
        std::string address;
        bool opened;
    };
    const Case cases[] = {
        {"http://x.example/", true},
        {"HTTPS://X.example/", true},
        {"--version", false},
        {"-h", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://x.example/", false},
        {"https://", false},
        {" https://x.example/", false},
        {"httpsx://x.example/", false},
        {"", false},
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::OpenAddress(c.address), c.opened) << '"' << c.address << '"';
        if (c.opened) expected += c.address + "\n";
    }
    EXPECT_EQ(Read("opened"), expected);
}

TEST_F(ShellOpen, AMissingOpenerIsNotStarted) { EXPECT_FALSE(platform::OpenAddress("https://x.example/")); }

TEST_F(ShellOpen, AnOpenerThatOutlivesTheWaitIsReapedOnceItEnds) {
    // The shell writes its own process id and exec then turns that same process into sleep, so the
    // id stays that of the child being waited for.
    MakeOpener("echo $$ > '" + (m_folder / "pid").string() + "'; exec /bin/sleep 2");
    ASSERT_TRUE(platform::OpenAddress("https://x.example/"));
    // The file may still be missing or empty at this point, and stoi throws on an empty string.
    for (int wait = 0; wait < 500 && Read("pid").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t pid = std::stoi(Read("pid"));
    // 0 means a child that is still running; -1 would mean it is no child of this process or was
    // already reaped.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "still running after the wait";
    // Until it has ended, leaving it to be reaped.
    for (int wait = 0; wait < 1000; ++wait) {
        // Zeroed because waitid also returns 0 when nothing has ended yet; si_pid tells the two
        // apart. WNOWAIT leaves the ended child for ReapOpeners to collect.
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    platform::ReapOpeners();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "reaped";
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
