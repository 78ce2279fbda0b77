// Where the program finds its data files and keeps the user's settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/places.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with null, removes) a variable while the object lives.
struct ScopedEnvironment {
    // The old value is copied into a string, since the pointer getenv gave may not survive the
    // setenv that follows. An unset variable leaves previous empty, so the destructor removes it
    // again instead of setting it to "".
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnvironment() { previous ? ::setenv(name, previous->c_str(), 1) : ::unsetenv(name); }
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name;
    std::optional<std::string> previous;
};

TEST(Places, SettingsFolderFollowsTheXdgRules) {
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(platform::UserSettingsFolder(), fs::path("/cfg/Zephra"));
    // Two guards on one variable nest: they end in reverse order, so this one puts back "/cfg"
    // before config restores what stood there first. A relative path here is ignored in favour of
    // HOME.
    const ScopedEnvironment relative("XDG_CONFIG_HOME", "cfg");
    const ScopedEnvironment home("HOME", "/home/u");
    EXPECT_EQ(platform::UserSettingsFolder(), fs::path("/home/u/.config/Zephra"));
    const ScopedEnvironment noHome("HOME", nullptr);
    EXPECT_EQ(platform::UserSettingsFolder(), std::nullopt);
}

TEST(Places, DataFilesComeFromTheWorkingFolderFirstThenFromBesideTheProgram) {
    const std::optional<fs::path> program = platform::ProgramFolder();
    ASSERT_TRUE(program);
    EXPECT_TRUE(fs::exists(*program / "process_test"));
    // The process id keeps runs at the same time from sharing files.
    const std::string name = "zephra-places-" + std::to_string(::getpid()) + ".X";
    const fs::path working = fs::temp_directory_path() / (name + ".d");
    fs::create_directories(working);
    const fs::path previous = fs::current_path();
    fs::current_path(working);
    std::ofstream(*program / name) << "beside";
    EXPECT_EQ(platform::FindDataFile(name), *program / name);
    // The relative name lands in the working folder, so both copies now exist.
    std::ofstream(name) << "here";
    EXPECT_EQ(platform::FindDataFile(name), fs::path(name));
    fs::remove(name);
    fs::create_directory(name);  // not a file: the program's copy counts
    EXPECT_EQ(platform::FindDataFile(name), *program / name);
    fs::remove(*program / name);
    EXPECT_EQ(platform::FindDataFile(name), fs::path(name));  // found nowhere: the name as it was
    fs::current_path(previous);
    fs::remove_all(working);
}

}  // namespace
