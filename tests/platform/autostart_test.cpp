// The start-at-login entry: where it goes, what it starts, and that links are replaced or
// refused, never written through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/autostart.h"
#include "platform/x11/autostart_xdg.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a Home, which points HOME at a temporary folder named after the process and
// clears XDG_CONFIG_HOME, so the entry is written there and not in the user's own folder. The test
// then calls the platform functions and looks at the files they leave on disk. Home must be built
// before the first platform call, and its destructor deletes the folder but leaves HOME as it was
// set.
struct Home {
    fs::path path = fs::temp_directory_path() / ("zephra-autostart-" + std::to_string(getpid()));
    Home() {
        fs::create_directories(path);
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~Home() { fs::remove_all(path); }
};

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Autostart, TheEntryFollowsTheConfigurationFolder) {
    Home home;
    const struct {
        const char* config;  // XDG_CONFIG_HOME, nullptr for unset
        fs::path expected;
    } cases[] = {
        {nullptr, home.path / ".config/autostart/zephra.desktop"},
        {"relative/cfg", home.path / ".config/autostart/zephra.desktop"},
        {"/elsewhere/cfg", "/elsewhere/cfg/autostart/zephra.desktop"},
    };
    for (const auto& c : cases) {
        // A relative XDG_CONFIG_HOME counts as unset, so "relative/cfg" gives the same path under
        // HOME as nullptr does.
        if (c.config) setenv("XDG_CONFIG_HOME", c.config, 1); else unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(platform::AutostartEntryPath(), c.expected) << (c.config ? c.config : "unset");
    }
    unsetenv("XDG_CONFIG_HOME");
    // With both variables useless there is no absolute folder left, so no path comes back and
    // switching on fails.
    setenv("HOME", "relative", 1);
    EXPECT_FALSE(platform::AutostartEntryPath());
    EXPECT_FALSE(platform::SetStartAtLogin(true));
}

TEST(Autostart, OnStartsThisProgramInItsFolderAndOffRemovesIt) {
    Home home;
    const fs::path entry = home.path / ".config/autostart/zephra.desktop";
    EXPECT_FALSE(platform::IsStartingAtLogin());
    ASSERT_TRUE(platform::SetStartAtLogin(true));
    EXPECT_TRUE(platform::IsStartingAtLogin());
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string text = Read(entry);
    EXPECT_NE(text.find("\nExec=\"" + program.string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + program.parent_path().string() + "\n"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the very start, so this is a test of
    // the file's first two lines.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << text;
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator{}), 1);

    ASSERT_TRUE(platform::SetStartAtLogin(false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(platform::IsStartingAtLogin());
    EXPECT_TRUE(platform::SetStartAtLogin(false)) << "removing a missing entry is done already";
}

TEST(Autostart, ALinkInTheEntrysPlaceIsReplacedOrRemovedButItsTargetStays) {
    Home home;
    const fs::path folder = home.path / ".config/autostart";
    fs::create_directories(folder);
    const fs::path target = home.path / "precious.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, folder / "zephra.desktop");
    EXPECT_FALSE(platform::IsStartingAtLogin()) << "a link is not the toy's entry";

    ASSERT_TRUE(platform::SetStartAtLogin(true));
    EXPECT_EQ(Read(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder / "zephra.desktop"));

    // Switching on left a regular file here, and create_symlink fails when the name is taken.
    fs::remove(folder / "zephra.desktop");
    fs::create_symlink(target, folder / "zephra.desktop");
    ASSERT_TRUE(platform::SetStartAtLogin(false));
    // symlink_status looks at the link itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "zephra.desktop")));
    EXPECT_EQ(Read(target), "keep me");
}

TEST(Autostart, AnAutostartFolderThatIsALinkIsRefused) {
    Home home;
    const fs::path elsewhere = home.path / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(home.path / ".config");
    fs::create_directory_symlink(elsewhere, home.path / ".config/autostart");
    EXPECT_FALSE(platform::SetStartAtLogin(true));
    // An entry written through the link would have landed in this folder.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
