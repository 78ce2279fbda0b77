/*
 * Drives RunUninstall against an installation made of small files in a scratch home, with
 * callbacks in place of the real dialogs. The fixture derives the places with PlacesFor and fills
 * them; Ui supplies canned answers and logs each call in m_calls, and the findings handed to the
 * result callback land in m_shownLeft. The tests then compare that log, the exit code and what is
 * still on disk. The last test needs no installation and checks the wording and exit code made
 * from a list of findings.
 */
#include "uninstall/uninstall_sequence.h"

#include "uninstall/xdg_places.h"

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

    // The callbacks outlive this call, so they hold copies of the two answers; they also hold the
    // fixture's address and must not outlive the fixture.
    UninstallUi Ui(bool bBackground, int nChoice)
    {
        return {
            [this, bBackground] { m_calls.push_back("background"); return bBackground; },
            [this, nChoice] { m_calls.push_back("confirm"); return nChoice; },
            [this](const std::vector<LeftBehind>& left) { m_calls.push_back("result"); m_shownLeft = left; },
            [this](int nMs) { m_calls.push_back("pause " + std::to_string(nMs)); m_onPause(); },
        };
    }

    // The flags stand for, in order, the start menu entry, menu folder, desktop entry, program
    // folder and registration. The autostart entry is not among them and needs a check of its own.
    std::vector<bool> Present() const
    {
        return {fs::exists(m_places.startMenuEntry), fs::exists(m_places.menuFolder), fs::exists(m_places.desktopEntry),
                fs::exists(m_places.programFolder), fs::exists(m_places.registration)};
    }

    // Has to be declared before m_places, whose initialiser asks it for its path: members are
    // initialised in the order of their declaration.
    CScratchFolder m_scratch;
    RemovalPlaces m_places;
    std::vector<std::string> m_calls;
    std::vector<LeftBehind> m_shownLeft;
    // Runs inside the pause callback, so a test can look at the disk in the middle of a removal.
    std::function<void()> m_onPause = [] {};
};

std::vector<std::string> Named(const std::vector<LeftBehind>& left)
{
    std::vector<std::string> named;
    for (const LeftBehind& entry : left)
        named.push_back(entry.what);
    return named;
}

const std::vector<bool> ALL_PRESENT(5, true);
const std::vector<bool> ALL_GONE(5, false);

TEST_F(UninstallSequenceTest, NothingIsRemovedUnlessTheUserConfirms)
{
    // The third case would answer "uninstall", yet a refusal at the first callback means the
    // question is never put. The cases share one installation, which works because none of them
    // may remove anything.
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
    // Holds one snapshot for each pause: at the first, the program folder alone is still there; at
    // the second, it is gone too.
    std::vector<std::vector<bool>> atPauses;
    m_onPause = [&] { atPauses.push_back(Present()); };

    EXPECT_EQ(EXIT_REMOVED, RunUninstall(m_places, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    EXPECT_EQ((std::vector<std::string>{"background", "confirm", "pause 800", "pause 800", "result"}), m_calls);
    // The program folder goes only after the first pause.
    EXPECT_EQ((std::vector<std::vector<bool>>{{false, false, false, true, false}, ALL_GONE}), atPauses);
    EXPECT_EQ(ALL_GONE, Present());
    EXPECT_FALSE(fs::exists(m_places.autostartEntry)) << "the start at login goes with the toy";
    EXPECT_TRUE(m_shownLeft.empty());

    m_calls.clear();
    // With everything gone already, a second run still counts as a full removal, so a missing
    // place is no error, and the result is still shown last.
    EXPECT_EQ(EXIT_REMOVED, RunUninstall(m_places, Ui(true, DIALOG_BUTTON_UNINSTALL)));
    EXPECT_EQ("result", m_calls.back());
}

TEST_F(UninstallSequenceTest, PlacesNotEndingInTheirNamesAreRefusedAndTheRestGoes)
{
    // Each path is wrong in its own way: notqlx/Zephra ends in the right letters but not in a
    // folder called qlx, the menu folder takes a detour through "..", and Pomly_Other is another
    // name. The files put there show that a refused folder is not even emptied.
    const fs::path home = m_scratch.Path() / "home";
    RemovalPlaces odd = m_places;
    odd.programFolder = (home / "notqlx/Zephra").string();
    odd.menuFolder = (home / "applications/PomlyDesktopToys/../PomlyDesktopToys/Zephra").string();
    odd.registration = (home / "uninstall/Pomly_Other").string();
    for (const std::string& folder : {odd.programFolder, odd.menuFolder, odd.registration})
        WriteTextFile(fs::path(folder) / "file", "data");

    EXPECT_EQ(EXIT_PARTLY_REMOVED, RunUninstall(odd, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    for (const std::string& folder : {odd.programFolder, odd.menuFolder, odd.registration})
        EXPECT_TRUE(fs::exists(fs::path(folder) / "file")) << folder;
    EXPECT_FALSE(fs::exists(m_places.startMenuEntry));
    EXPECT_FALSE(fs::exists(m_places.desktopEntry));
    // The findings come in the order of removal, with the program folder last as it waits for the
    // first pause.
    EXPECT_EQ((std::vector<std::string>{odd.menuFolder, odd.registration, odd.programFolder}), Named(m_shownLeft));
}

// What one piece keeps does not stop the others, and the result names it.
TEST_F(UninstallSequenceTest, WhatStaysIsNamedAndEverythingElseGoes)
{
    WriteTextFile(fs::path(m_places.programFolder) / "UI/.keep", "");
    WriteTextFile(fs::path(m_places.registration) / ".lock", "");

    EXPECT_EQ(EXIT_PARTLY_REMOVED, RunUninstall(m_places, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    // UI/.keep holds its folder and so the program folder, and .lock holds the registration, hence
    // true in the last two flags.
    EXPECT_EQ((std::vector<bool>{false, false, false, true, true}), Present());
    EXPECT_FALSE(fs::exists(fs::path(m_places.programFolder) / "zephra"));
    EXPECT_FALSE(fs::exists(fs::path(m_places.programFolder) / "UI/skin.png"));
    EXPECT_EQ((std::vector<std::string>{m_places.registration + "/.lock", m_places.programFolder + "/UI/.keep"}),
              Named(m_shownLeft));
}

TEST_F(UninstallSequenceTest, PlacesThatCannotBeFoundAreNamedNotPassedOver)
{
    // With all three variables empty no place can be derived. The fixture's own files have to
    // survive, and the program folder is again last, at index 4 of the five findings.
    const RemovalPlaces homeless = PlacesFor(InstallScope::User, {"", "", ""});

    EXPECT_EQ(EXIT_PARTLY_REMOVED, RunUninstall(homeless, Ui(true, DIALOG_BUTTON_UNINSTALL)));

    EXPECT_EQ(ALL_PRESENT, Present());
    ASSERT_EQ(5u, m_shownLeft.size());
    EXPECT_EQ("the program folder", m_shownLeft[4].what);
    EXPECT_EQ("not looked for, as HOME is not set to an absolute folder", m_shownLeft[4].why);
}

TEST(ResultText, TellsSuccessOrWhatWasLeftAndWhy)
{
    std::vector<LeftBehind> many;
    // Two findings more than the text lists: those numbered 0 to RESULT_LINES - 1 get a line each
    // and the last two become "... and 2 more.". Built from the constant, the expected text
    // follows a change of the limit.
    for (std::size_t i = 0; i < RESULT_LINES + 2; ++i)
        many.push_back({"/p/f" + std::to_string(i), "why"});
    std::string manyText = "Zephra has been removed only in part.\nThese were left behind:";
    for (std::size_t i = 0; i < RESULT_LINES; ++i)
        manyText += "\n/p/f" + std::to_string(i) + ": why";
    manyText += "\n... and 2 more.";

    const struct { std::vector<LeftBehind> left; std::string text; int nExitCode; } aCases[] = {
        {{}, "Zephra has been\nRemoved Successfully.", EXIT_REMOVED},
        {{{"/p/UI/.keep", KEPT_DOT_NAME}},
         "Zephra has been removed only in part.\nThese were left behind:\n/p/UI/.keep: kept, as its name begins with '.'",
         EXIT_PARTLY_REMOVED},
        {many, manyText, EXIT_PARTLY_REMOVED},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(c.text, ResultText(c.left));
        EXPECT_EQ(c.nExitCode, ExitCodeFor(c.left));
    }
}

} // namespace
