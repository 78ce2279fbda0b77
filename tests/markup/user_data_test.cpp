// The user data file: its exact text, reading it back into the values and the panel's
// controls, broken files, and where it is kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "markup/markup_reader.h"
#include "markup/user_data.h"
#include "shared/settings.h"
#include "user_data_support.h"

namespace {

namespace fs = std::filesystem;
using user_data_test::ReadText;
using user_data_test::ScopedFolder;
using user_data_test::WriteText;

// The order of these lines is part of the format, because reading goes by position and not by tag.
// The text also fixes the line ends as \r\n, although the reading tests feed lines that end in \n
// alone.
constexpr std::string_view DEFAULT_FILE =
    "<?TZ_xml KIVO USER DATA version=\"0.5\"?>\r\n"
    "<SCORE>0</SCORE>\r\n"
    "<CURRENT_CAR_TEXTURE>0</CURRENT_CAR_TEXTURE>\r\n"
    "<VOLUME_CONTROL>50</VOLUME_CONTROL>\r\n"
    "<SOUND_ON>0</SOUND_ON>\r\n"
    "<REFILL_FUEL>0</REFILL_FUEL>\r\n"
    "<FUEL_LEVEL>1.000</FUEL_LEVEL>\r\n"
    "<REFILL_SHOCKS>0</REFILL_SHOCKS>\r\n"
    "<SHOCKS_LEVEL>1.000</SHOCKS_LEVEL>\r\n"
    "<REFILL_TIRES>0</REFILL_TIRES>\r\n"
    "<TIRES_LEVEL>1.000</TIRES_LEVEL>\r\n"
    "<REFILL_OIL>0</REFILL_OIL>\r\n"
    "<OIL_LEVEL>1.000</OIL_LEVEL>\r\n"
    "<TERRAIN>0</TERRAIN>\r\n"
    "<MILES_TRAVELED>0.000</MILES_TRAVELED>\r\n";

// Records what the file hands the panel.
class RecordingControls final : public UserDataControls {
public:
    void SetVolumeSlider(int value) override { slider = value; }
    void CheckSoundButton() override { checked = true; }
    void SetRefillValue(int firstControlId, int value) override { refills.emplace_back(firstControlId, value); }
    // Returns 10 plus the mask, so the written text shows which mask was asked for: fuel comes out
    // as 10, shocks as 11, tires as 13 and oil as 12. Tires therefore use mask 3 and oil mask 2,
    // the reverse of their order in the file.
    int RefillMask(int mask) const override { return 10 + mask; }

    // Values read from a file end up between 0 and 100, so -1 can only mean that the slider was
    // never set.
    int slider = -1;
    bool checked = false;
    // Kept in call order, so comparing the whole list checks the sequence of the calls as well as
    // their values.
    std::vector<std::pair<int, int>> refills;
};

// The values under test are globals, so each test starts and ends with a reset. The tests also
// call Reset halfway through to stand for a fresh start of the program, which shows that a value
// came from the file and was not left over in memory.
class UserData : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSettings();
        ResetUserData();
    }
    // The user's own configuration folder stays out of the tests.
    const user_data_test::ScopedEnvironment m_config{"XDG_CONFIG_HOME", "/nonexistent-zephra-config"};
};

TEST_F(UserData, DefaultsWriteTheExactFile) { EXPECT_EQ(UserDataText(), DEFAULT_FILE); }

TEST_F(UserData, ValuesWriteTheirDecimalsAndRoundedReals) {
    g_nScore = -12;
    g_nCarTexture = 3;
    g_nVolume = 30;
    // Reals are written with three decimals, rounded: 0.12345 gives 0.123, and 1234.5678 below
    // gives 1234.568.
    g_fFuelLevel = 0.12345f;
    g_fShocksLevel = 12.5f;
    g_fTiresLevel = 0.0f;
    g_fOilLevel = -0.25f;
    g_nTerrain = 2;
    g_fMilesTraveled = 1234.5678f;
    g_bSoundButtonChecked = 1;
    RecordingControls controls;
    SetUserDataControls(&controls);
    EXPECT_EQ(UserDataText(),
              "<?TZ_xml KIVO USER DATA version=\"0.5\"?>\r\n"
              "<SCORE>-12</SCORE>\r\n"
              "<CURRENT_CAR_TEXTURE>3</CURRENT_CAR_TEXTURE>\r\n"
              "<VOLUME_CONTROL>30</VOLUME_CONTROL>\r\n"
              "<SOUND_ON>1</SOUND_ON>\r\n"
              "<REFILL_FUEL>10</REFILL_FUEL>\r\n"
              "<FUEL_LEVEL>0.123</FUEL_LEVEL>\r\n"
              "<REFILL_SHOCKS>11</REFILL_SHOCKS>\r\n"
              "<SHOCKS_LEVEL>12.500</SHOCKS_LEVEL>\r\n"
              "<REFILL_TIRES>13</REFILL_TIRES>\r\n"
              "<TIRES_LEVEL>0.000</TIRES_LEVEL>\r\n"
              "<REFILL_OIL>12</REFILL_OIL>\r\n"
              "<OIL_LEVEL>-0.250</OIL_LEVEL>\r\n"
              "<TERRAIN>2</TERRAIN>\r\n"
              "<MILES_TRAVELED>1234.568</MILES_TRAVELED>\r\n");
}

TEST_F(UserData, ReadingHandsTheValuesToVariablesAndControls) {
    RecordingControls controls;
    SetUserDataControls(&controls);
    // The first line is a header and sets nothing; the fourteen lines after it fill the values in
    // order. Tags such as S, R and T repeat on purpose, since only the position tells them apart.
    ApplyUserDataText(
        "header\n<SCORE>7</SCORE>\n<C>4</C>\n<V>130</V>\n<S>1</S>\n<R>5</R>\n<F>0.5</F>\n<R>6</R>\n<S>0.25</S>\n"
        "<R>7</R>\n<T>0.75</T>\n<R>8</R>\n<O>2.000</O>\n<T>1</T>\n<M>99.125</M>\n");
    EXPECT_EQ(g_nScore, 7);
    EXPECT_EQ(g_nCarTexture, 4);
    EXPECT_EQ(g_nVolume, 100);  // the slider's range
    EXPECT_EQ(controls.slider, 100);
    EXPECT_TRUE(controls.checked);
    EXPECT_EQ(g_bSoundButtonChecked, 1);
    // One control number per refill line, in file order: fuel 669, shocks 680, tires 691, oil 702.
    const std::vector<std::pair<int, int>> refills = {{669, 5}, {680, 6}, {691, 7}, {702, 8}};
    EXPECT_EQ(controls.refills, refills);
    // The reals in this text are exact in binary (0.5, 0.25, 0.75, 2, 99.125), so plain equality
    // is enough.
    EXPECT_EQ(g_fFuelLevel, 0.5f);
    EXPECT_EQ(g_fShocksLevel, 0.25f);
    EXPECT_EQ(g_fTiresLevel, 0.75f);
    EXPECT_EQ(g_fOilLevel, 2.0f);
    EXPECT_EQ(g_nTerrain, 1);
    EXPECT_EQ(g_fMilesTraveled, 99.125f);
}

TEST_F(UserData, SoundValueOtherThanOneLeavesTheButton) {
    for (const char* value : {"0", "2", "-1", "x"}) {
        RecordingControls controls;
        SetUserDataControls(&controls);
        // Starts as checked, so a reader that cleared the button on "0" would be caught. Only the
        // value 1 acts on the button; nothing in the file unchecks it.
        g_bSoundButtonChecked = 1;
        ApplyUserDataText(std::string("h\n<a>0</a>\n<a>0</a>\n<a>50</a>\n<SOUND_ON>") + value + "</SOUND_ON>\n");
        EXPECT_EQ(g_bSoundButtonChecked, 1) << value;
        EXPECT_FALSE(controls.checked) << value;
    }
}

TEST_F(UserData, PositionsNotTagsDecide) {
    // The tag VOLUME_CONTROL stands on the first value line, so its 9 becomes the score; the two
    // SCORE lines then fill the car texture with 70 and the volume with 20.
    ApplyUserDataText("h\n<VOLUME_CONTROL>9</VOLUME_CONTROL>\n<SCORE>70</SCORE>\n<SCORE>20</SCORE>\n");
    EXPECT_EQ(g_nScore, 9);
    EXPECT_EQ(g_nCarTexture, 70);
    EXPECT_EQ(g_nVolume, 20);
}

TEST_F(UserData, BrokenOrShortFilesKeepWhatCameBefore) {
    // A line without an element stops the reading; the lines before it count.
    ApplyUserDataText("h\n<SCORE>5</SCORE>\nbroken\n<VOLUME_CONTROL>10</VOLUME_CONTROL>\n");
    EXPECT_EQ(g_nScore, 5);
    // The 10 comes after the broken line and is never reached, so the volume keeps its default of
    // 50.
    EXPECT_EQ(g_nVolume, 50);
    Reset();
    ApplyUserDataText("h\n<SCORE>5</SCORE>\n<CURRENT_CAR_TEXTURE>2");  // cut in the middle
    // The closing tag is missing, yet the digits before the cut still count as the value.
    EXPECT_EQ(g_nCarTexture, 2);
    EXPECT_EQ(g_nVolume, 50);
    Reset();
    ApplyUserDataText("");
    EXPECT_EQ(UserDataText(), DEFAULT_FILE);
    // A line beyond 127 characters is cut there; the next line is still the next value.
    ApplyUserDataText("h\n<SCORE>" + std::string(200, '1') + "</SCORE>\n<T>8</T>\n");
    // After the cut the line holds the 7 characters of the tag and 120 ones, still far beyond an
    // int, so the score stops at the largest int instead of wrapping round.
    EXPECT_EQ(g_nScore, 2147483647);
    EXPECT_EQ(g_nCarTexture, 8);
}

TEST_F(UserData, SavedFileReadsBackToTheSameValues) {
    const ScopedFolder folder;
    g_nScore = 31;
    g_nCarTexture = 2;
    g_nVolume = 30;
    g_fFuelLevel = 0.3333f;
    g_fMilesTraveled = 10.0004f;
    g_nTerrain = 2;
    g_bSoundButtonChecked = 1;
    // Control 702 is the oil refill, which is read back below through mask 2.
    GetUserDataControls().SetRefillValue(702, 9);
    // Loading has to come before saving: as the next test shows, a save with no load before it
    // leaves an existing file alone.
    LoadUserData();  // nothing there yet: the values stay
    SaveUserData();
    const std::string saved = ReadText("KIVO.xml");
    Reset();
    LoadUserData();
    EXPECT_EQ(g_nScore, 31);
    EXPECT_EQ(g_nCarTexture, 2);
    EXPECT_EQ(g_nVolume, 30);
    EXPECT_EQ(g_bSoundButtonChecked, 1);
    EXPECT_EQ(GetUserDataControls().RefillMask(2), 9);
    EXPECT_EQ(g_fFuelLevel, 0.333f);  // rounded to three decimals
    EXPECT_EQ(g_fMilesTraveled, 10.0f);
    EXPECT_EQ(g_nTerrain, 2);
    // The values were already rounded by the first save, so a second save must give the same
    // bytes; repeated runs do not make them drift.
    SaveUserData();
    EXPECT_EQ(ReadText("KIVO.xml"), saved);
}

TEST_F(UserData, SavingBeforeReadingKeepsTheFile) {
    const ScopedFolder folder;
    WriteText("KIVO.xml", "h\n<SCORE>44</SCORE>\n<C>1</C>\n<VOLUME_CONTROL>12</VOLUME_CONTROL>\n");
    // The score is still its default 0 here, so a save that went through would replace the 44.
    SaveUserData();  // as when start-up ends before reading it
    Reset();
    LoadUserData();
    EXPECT_EQ(g_nScore, 44);
    EXPECT_EQ(g_nVolume, 12);
}

TEST_F(UserData, ACopyInTheConfigurationFolderIsReadFirstAndKeptThere) {
    const ScopedFolder folder;
    // Hides the fixture's setting for this test only. It is declared after the folder and so is
    // undone first, before the folder is deleted.
    const user_data_test::ScopedEnvironment config("XDG_CONFIG_HOME", (folder.path / "config").c_str());
    WriteText("KIVO.xml", "h\n<SCORE>1</SCORE>\n");
    fs::create_directories("config/Zephra");
    WriteText("config/Zephra/KIVO.xml", "h\n<SCORE>2</SCORE>\n");
    LoadUserData();
    EXPECT_EQ(g_nScore, 2);
    g_nScore = 3;
    SaveUserData();
    // The save goes to the copy that was read; the one in the working folder keeps its score of 1.
    EXPECT_EQ(ReadText("KIVO.xml"), "h\n<SCORE>1</SCORE>\n");
    Reset();
    LoadUserData();
    EXPECT_EQ(g_nScore, 3);
}

TEST_F(UserData, AVolumeOutOfTheSlidersRangeIsReadAsItsNearestEnd) {
    const struct {
        const char* value;
        int volume;
    } cases[] = {{"-5", 0}, {"500", 100}, {"30", 30}};
    for (const auto& c : cases) {
        // A new folder for each case, so no file saved by the case before can be picked up.
        const ScopedFolder folder;
        Reset();
        WriteText("KIVO.xml",
                  std::string("h\n<SCORE>1</SCORE>\n<C>0</C>\n<VOLUME_CONTROL>") + c.value + "</VOLUME_CONTROL>\n");
        LoadUserData();
        EXPECT_EQ(g_nVolume, c.volume) << c.value;
        // The clamped value is what gets saved: -5 is read as 0 and written back as 0.
        SaveUserData();
        EXPECT_NE(ReadText("KIVO.xml").find("<VOLUME_CONTROL>" + std::to_string(c.volume) + "</VOLUME_CONTROL>"),
                  std::string::npos)
            << c.value;
    }
}

// Runs the check in a child process without root's right to read any file; the child's
// exit code is the number of failed checks.
void AsOrdinaryUser(const std::function<int()>& check) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child leaves through _exit, so it runs neither the test framework's exit work nor the
    // destructors of the copied stack; the scratch folder is deleted by the parent alone.
    if (child == 0) {
        // The group must change first, because once the user is no longer root the process may not
        // change its group. Exit code 77 is reserved for a failed switch, so a check must not
        // return 77 failures.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the check's process died";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no ordinary user to become";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, see above";
}

constexpr const char* USERS_FILE = "h\n<SCORE>7</SCORE>\n<C>0</C>\n<VOLUME_CONTROL>30</VOLUME_CONTROL>\n";

// Reads and saves as a run does, changing a value between; true when the file stayed as
// it was and one line on standard error said so.
bool RunLeavesTheFile(const fs::path& file, const std::string& before) {
    ResetSettings();
    ResetUserData();
    // Flushed before descriptor 2 is redirected, and again before it is restored, so that text
    // lands on the side where it was written.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const fs::path log = file.parent_path() / "stderr";
    std::FILE* out = std::fopen(log.c_str(), "w");
    ::dup2(::fileno(out), 2);
    LoadUserData();
    // Differs from the 30 in the file, so a save that went through would change the text.
    g_nVolume = 90;
    SaveUserData();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(out);
    const std::string said = ReadText(log);
    fs::remove(log);
    std::error_code error;
    // The file may have been made unreadable for the case, so the owner's rights are restored
    // before its text is compared.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, error);
    const std::string after = ReadText(file);
    if (after != before) std::fprintf(stderr, "the file changed (%zu bytes)\n", after.size());
    if (std::count(said.begin(), said.end(), '\n') != 1 || said.find("KIVO.xml") == std::string::npos)
        std::fprintf(stderr, "standard error said: \"%s\"\n", said.c_str());
    return after == before && std::count(said.begin(), said.end(), '\n') == 1 &&
           said.find("KIVO.xml") != std::string::npos;
}

TEST_F(UserData, AFileThatCouldNotBeReadOrIsReadOnlyStaysAsItIs) {
    const ScopedFolder folder;
    // mkdtemp makes a folder only its owner can use, but the child may run as another user and has
    // to create and remove files in it.
    fs::permissions(folder.path, fs::perms::all);
    const std::string large = std::string(USERS_FILE) + std::string(17u << 20, ' ');
    const struct {
        const char* what;
        // A reference member: the strings made from USERS_FILE live as long as the array, because
        // they are bound directly in its braced initializer.
        const std::string& text;
        fs::perms mode;
    } cases[] = {
        {"no right to read", USERS_FILE, fs::perms::none},
        {"read-only", USERS_FILE, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
        {"larger than any of ours", large, fs::perms::owner_read | fs::perms::owner_write},
    };
    AsOrdinaryUser([&] {
        int failed = 0;
        for (const auto& c : cases) {
            WriteText(folder.path / "KIVO.xml", c.text);
            fs::permissions(folder.path / "KIVO.xml", c.mode);
            if (!RunLeavesTheFile(folder.path / "KIVO.xml", c.text)) {
                std::fprintf(stderr, "check failed: %s\n", c.what);
                ++failed;
            }
            fs::remove(folder.path / "KIVO.xml");
        }
        return failed;
    });
}

TEST_F(UserData, ASaveThatFindsNoPlaceSaysSo) {
    const ScopedFolder folder;
    fs::create_directories("config");
    WriteText("config/Zephra", "a file where the settings folder should be");
    // A link that points to itself can never be resolved, so no folder can be made beneath it.
    fs::create_directory_symlink(folder.path / "loop", folder.path / "loop");
    for (const char* config : {"config", "loop"}) {
        const user_data_test::ScopedEnvironment variable("XDG_CONFIG_HOME", (folder.path / config).c_str());
        // A working folder that is gone takes no file, even from root.
        fs::create_directory("gone");
        fs::current_path("gone");
        fs::remove(folder.path / "gone");
        ::testing::internal::CaptureStderr();
        SaveUserData();
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Goes back before the checks, since the next round creates "gone" relative to the working
        // folder.
        fs::current_path(folder.path);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << config << ": " << said;
        EXPECT_NE(said.find("KIVO.xml was not saved"), std::string::npos) << config << ": " << said;
        EXPECT_NE(said.find((folder.path / config).string()), std::string::npos) << config << ": " << said;
    }
}

}  // namespace
