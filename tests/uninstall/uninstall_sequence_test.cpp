#include "uninstall/uninstall_sequence.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A per-user installation laid out in a scratch home, and a screen that answers as told
// and writes down what was asked of it.
class UninstallSequenceTest : public ::testing::Test {
protected:
    UninstallSequenceTest()
        : m_places(PlacesFor(InstallScope::User, {(m_scratch.Path() / "home").string(), "", ""}))
    {
        WriteTextFile(m_places.startMenuEntry, "[Desktop Entry]\n");
        WriteTextFile(fs::path(m_places.menuFolder) / "Zephra.desktop", "[Desktop Entry]\n");
        WriteTextFile(m_places.desktopEntry, "[Desktop Entry]\n");
        WriteTextFile(m_places.autostartEntry, "[Desktop Entry]\n");
        WriteTextFile(fs::path(m_places.programFolder) / "zephra", "program");
        WriteTextFile(fs::path(m_places.programFolder) / "UI/skin.png", "picture");
        WriteTextFile(fs::path(m_places.registration) / "display-name", "Zephra\n");
    }

    UninstallUi Ui(bool bBackground, int nChoice)
    {
        return {
            [this, bBackground] { m_calls.push_back("background"); return bBackground; },
            [this, nChoice] { m_calls.push_back("confirm"); return nChoice; },
            [this] { m_calls.push_back("result"); },
            [this](int nMs) { m_calls.push_back("pause " + std::to_string(nMs)); m_onPause(); },
        };
    }

    std::vector<bool> Present() const
    {
        return {fs::exists(m_places.startMenuEntry), fs::exists(m_places.menuFolder), fs::exists(m_places.desktopEntry),
                fs::exists(m_places.programFolder), fs::exists(m_places.registration)};
    }

    CScratchFolder m_scratch;
    RemovalPlaces m_places;
    std::vector<std::string> m_calls;
    std::function<void()> m_onPause = [] {};
};

const std::vector<bool> ALL_PRESENT(5, true);
const std::vector<bool> ALL_GONE(5, false);

TEST_F(UninstallSequenceTest, NothingIsRemovedUnlessTheUserConfirms)
{
    const struct { bool bBackground; int nChoice; std::vector<std::string> calls; } aCases[] = {
        {true, DIALOG_BUTTON_CANCEL, {"background", "confirm"}},
        {true, -1, {"background", "confirm"}},
        {false, DIALOG_BUTTON_UNINSTALL, {"background"}},
    };
    for (const auto& c : aCases) {
        m_calls.clear();
        EXPECT_EQ(EXIT_CANCELLED, RunUninstall(m_places, Ui(c.bBackground, c.nChoice)));
        EXPECT_EQ(c.calls, m_calls);
        EXPECT_EQ(ALL_PRESENT, Present());
    }
}

TEST_F(UninstallSequenceTest, ConfirmedRunRemovesInOrderAndReports)
{
    std::vector<std::vector<bool>> atPauses;
    m_onPause = [&] { atPauses.push_back(Present()); };

    EXPECT_EQ(EXIT_REMOVED, RunUninstall(m_places, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    EXPECT_EQ((std::vector<std::string>{"background", "confirm", "pause 800", "pause 800", "result"}), m_calls);
    // The program folder goes only after the first pause.
    EXPECT_EQ((std::vector<std::vector<bool>>{{false, false, false, true, false}, ALL_GONE}), atPauses);
    EXPECT_EQ(ALL_GONE, Present());
    EXPECT_FALSE(fs::exists(m_places.autostartEntry));

    m_calls.clear();
    EXPECT_EQ(EXIT_REMOVED, RunUninstall(m_places, Ui(true, DIALOG_BUTTON_UNINSTALL)));
    EXPECT_EQ("result", m_calls.back());
}

TEST_F(UninstallSequenceTest, PlacesNotEndingInTheirNamesAreRefusedAndTheRestGoes)
{
    const fs::path home = m_scratch.Path() / "home";
    RemovalPlaces odd = m_places;
    odd.programFolder = (home / "notqlx/Zephra").string();
    odd.menuFolder = (home / "applications/PomlyDesktopToys/../PomlyDesktopToys/Zephra").string();
    odd.registration = (home / "uninstall/Pomly_Other").string();
    for (const std::string& folder : {odd.programFolder, odd.menuFolder, odd.registration})
        WriteTextFile(fs::path(folder) / "file", "data");

    EXPECT_EQ(EXIT_REMOVED, RunUninstall(odd, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    for (const std::string& folder : {odd.programFolder, odd.menuFolder, odd.registration})
        EXPECT_TRUE(fs::exists(fs::path(folder) / "file")) << folder;
    EXPECT_FALSE(fs::exists(m_places.startMenuEntry));
    EXPECT_FALSE(fs::exists(m_places.desktopEntry));
}

} // namespace
