/*
 * Checks how PlacesFor turns the scope and three environment values into the paths to remove, and
 * how IsExpectedPlace and ScopeOfProgramFolder judge a finished path. The table-driven cases write
 * '@' for the scratch folder, whose name is known only at run time; InScratch puts it into the
 * inputs and the expected paths alike. Where a case supplies a user-dirs.dirs text, it is written
 * to disk before PlacesFor is called.
 */
#include "uninstall/xdg_places.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// '@' in these strings stands for the scratch folder.
struct PlacesCase {
    const char* pszName;
    InstallScope scope;
    UserEnvironment env;
    const char* pszUserDirs;   // contents of <config home>/user-dirs.dirs, or nullptr for none
    RemovalPlaces expected;
};

void PrintTo(const PlacesCase& c, std::ostream* pOut) { *pOut << c.pszName; }

const char* const NO_HOME = "HOME is not set to an absolute folder";

// An XDG value that is empty or relative gives way to the default below the home: "rel/data"
// yields @/h/.local/share. Without a usable home, a place is still found if its own XDG variable
// is absolute, so "@/data" alone gives the menu paths and the registration, while the desktop
// entry and program folder stay empty and unknownWhy is set. System scope ignores "@/data" for its
// fixed folders, but the desktop and autostart entries still come from the user's home.
const PlacesCase g_aPlacesCases[] = {
    {"HomeOnly", InstallScope::User, {"@/h", "", ""}, nullptr,
     {"@/h/.local/share/applications/Zephra.desktop", "@/h/.local/share/applications/PomlyDesktopToys/Zephra",
      "@/h/Desktop/Zephra.desktop", "@/h/.local/opt/qlx/Zephra", "@/h/.local/share/uninstall/Pomly_Zephra",
      "@/h/.config/autostart/zephra.desktop", ""}},
    {"XdgVariablesAndDesktopUnderHome", InstallScope::User, {"@/h", "@/data", "@/cfg"},
     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
     {"@/data/applications/Zephra.desktop", "@/data/applications/PomlyDesktopToys/Zephra",
      "@/h/Schreibtisch/Zephra.desktop", "@/h/.local/opt/qlx/Zephra", "@/data/uninstall/Pomly_Zephra",
      "@/cfg/autostart/zephra.desktop", ""}},
    {"AbsoluteDesktopAmongOtherLines", InstallScope::User, {"@/h", "", ""},
     "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"@/elsewhere/desk\"\n",
     {"@/h/.local/share/applications/Zephra.desktop", "@/h/.local/share/applications/PomlyDesktopToys/Zephra",
      "@/elsewhere/desk/Zephra.desktop", "@/h/.local/opt/qlx/Zephra", "@/h/.local/share/uninstall/Pomly_Zephra",
      "@/h/.config/autostart/zephra.desktop", ""}},
    {"RelativeXdgValuesAreIgnored", InstallScope::User, {"@/h", "rel/data", "rel/cfg"}, nullptr,
     {"@/h/.local/share/applications/Zephra.desktop", "@/h/.local/share/applications/PomlyDesktopToys/Zephra",
      "@/h/Desktop/Zephra.desktop", "@/h/.local/opt/qlx/Zephra", "@/h/.local/share/uninstall/Pomly_Zephra",
      "@/h/.config/autostart/zephra.desktop", ""}},
    {"NoHomeNoPlaces", InstallScope::User, {"", "", ""}, nullptr, {"", "", "", "", "", "", NO_HOME}},
    {"RelativeHomeNoPlaces", InstallScope::User, {"h", "", ""}, nullptr, {"", "", "", "", "", "", NO_HOME}},
    {"NoHomeButXdgConfigHome", InstallScope::User, {"", "", "@/cfg"}, nullptr,
     {"", "", "", "", "", "@/cfg/autostart/zephra.desktop", NO_HOME}},
    {"NoHomeButXdgDataHome", InstallScope::User, {"", "@/data", ""}, nullptr,
     {"@/data/applications/Zephra.desktop", "@/data/applications/PomlyDesktopToys/Zephra", "", "",
      "@/data/uninstall/Pomly_Zephra", "", NO_HOME}},
    {"SystemWide", InstallScope::System, {"@/h", "@/data", ""}, nullptr,
     {"/usr/local/share/applications/Zephra.desktop", "/usr/local/share/applications/PomlyDesktopToys/Zephra",
      "@/h/Desktop/Zephra.desktop", "/opt/qlx/Zephra", "/var/lib/uninstall/Pomly_Zephra",
      "@/h/.config/autostart/zephra.desktop", ""}},
};

class PlacesTest : public ::testing::TestWithParam<PlacesCase> {
protected:
    // Works on its own copy of the text. The search resumes where the path was put in, so the loop
    // ends only if the scratch path holds no '@' itself. Text without '@', such as "rel/data",
    // comes back unchanged.
    std::string InScratch(std::string text) const
    {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, m_scratch.Path().string());
        return text;
    }
    CScratchFolder m_scratch;
};

TEST_P(PlacesTest, FollowTheXdgRules)
{
    const PlacesCase& c = GetParam();
    const UserEnvironment env{InScratch(c.env.home), InScratch(c.env.dataHome), InScratch(c.env.configHome)};
    if (c.pszUserDirs != nullptr) {
        // Repeats the default for an empty config home, so the file lands where PlacesFor looks:
        // @/h/.config for home "@/h", or @/cfg when that is given.
        const std::string configHome = env.configHome.empty() ? env.home + "/.config" : env.configHome;
        WriteTextFile(fs::path(configHome) / "user-dirs.dirs", InScratch(c.pszUserDirs));
    }

    const RemovalPlaces places = PlacesFor(c.scope, env);

    EXPECT_EQ(InScratch(c.expected.startMenuEntry), places.startMenuEntry);
    EXPECT_EQ(InScratch(c.expected.menuFolder), places.menuFolder);
    EXPECT_EQ(InScratch(c.expected.desktopEntry), places.desktopEntry);
    EXPECT_EQ(InScratch(c.expected.programFolder), places.programFolder);
    EXPECT_EQ(InScratch(c.expected.registration), places.registration);
    EXPECT_EQ(InScratch(c.expected.autostartEntry), places.autostartEntry);
    EXPECT_EQ(c.expected.unknownWhy, places.unknownWhy);
}

INSTANTIATE_TEST_SUITE_P(Environments, PlacesTest, ::testing::ValuesIn(g_aPlacesCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(ExpectedPlace, OnlyPathsEndingInTheirNamesBelowAFolder)
{
    // A tail has to match whole path parts, so notqlx/Zephra and qlx/Zephra2 fail, and so does a
    // slash at the end. Something has to stand before it: /qlx/Zephra fails where
    // /.local/opt/qlx/Zephra passes. A relative path or one with ".." is refused even if its end
    // fits. The registration's tail includes the uninstall folder, so /var/lib/Pomly_Zephra fails.
    const struct { const char* pszPath; const char* pszTail; bool bExpected; } aCases[] = {
        {"/home/u/.local/opt/qlx/Zephra", PROGRAM_FOLDER_TAIL, true},
        {"/.local/opt/qlx/Zephra", PROGRAM_FOLDER_TAIL, true},
        {"/qlx/Zephra", PROGRAM_FOLDER_TAIL, false},
        {"/home/u/notqlx/Zephra", PROGRAM_FOLDER_TAIL, false},
        {"/home/u/qlx/Zephra2", PROGRAM_FOLDER_TAIL, false},
        {"/home/u/qlx/Zephra/", PROGRAM_FOLDER_TAIL, false},
        {"/home/u/../qlx/Zephra", PROGRAM_FOLDER_TAIL, false},
        {"home/u/qlx/Zephra", PROGRAM_FOLDER_TAIL, false},
        {"/", PROGRAM_FOLDER_TAIL, false},
        {"", PROGRAM_FOLDER_TAIL, false},
        {"/home/u/Desktop/Zephra.desktop", DESKTOP_ENTRY_TAIL, true},
        {"/Zephra.desktop", DESKTOP_ENTRY_TAIL, false},
        {"/var/lib/uninstall/Pomly_Zephra", REGISTRATION_TAIL, true},
        {"/var/lib/Pomly_Zephra", REGISTRATION_TAIL, false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.bExpected, IsExpectedPlace(c.pszPath, c.pszTail)) << c.pszPath << " / " << c.pszTail;
}

// Any other folder, even a build's staging folder that belongs to no home, counts as a per-user
// installation.
TEST(ScopeOfProgramFolder, OnlyTheSystemFolderMeansSystemWide)
{
    EXPECT_EQ(InstallScope::System, ScopeOfProgramFolder("/opt/qlx/Zephra"));
    EXPECT_EQ(InstallScope::User, ScopeOfProgramFolder("/home/u/.local/opt/qlx/Zephra"));
    EXPECT_EQ(InstallScope::User, ScopeOfProgramFolder("/work/main/build/stage"));
}

} // namespace
