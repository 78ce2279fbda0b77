// Saving never leaves a damaged file: a read-only folder, a full file system and a
// process killed in the middle of a save all keep the old file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "markup/safe_save.h"
#include "markup/user_data.h"
#include "shared/settings.h"
#include "user_data_support.h"

namespace {

namespace fs = std::filesystem;
using markup::SaveFileSafely;
using user_data_test::ReadText;
using user_data_test::ScopedFolder;
using user_data_test::WriteText;

// Files in the folder other than the ones named.
std::vector<std::string> Others(const fs::path& folder, std::initializer_list<std::string> names) {
    // Looks at bare names in this folder only, without going into subfolders; with an empty list
    // it returns everything there.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(names.begin(), names.end(), name) == names.end()) others.push_back(name);
    }
    return others;
}

TEST(SafeSave, ReplacesTheFileWholeAndLeavesNothingElse) {
    const ScopedFolder folder;
    // The first save finds no file and the second replaces one, so both ways are covered.
    // ScopedFolder makes its folder the current one, which is why bare names and folder.path mean
    // the same place here.
    ASSERT_TRUE(SaveFileSafely("data.xml", "first"));
    ASSERT_TRUE(SaveFileSafely("data.xml", "second, longer"));
    EXPECT_EQ(ReadText("data.xml"), "second, longer");
    EXPECT_TRUE(Others(folder.path, {"data.xml"}).empty());
}

TEST(SafeSave, AUsersFilesBesideTheTargetAreNeverTouched) {
    const ScopedFolder folder;
    WriteText("victim", "untouched");
    WriteText("notes.xml.tmp", "the user's own");
    // A save that opened this name for its temporary data would write through the link and change
    // victim.
    fs::create_symlink(folder.path / "victim", ".notes.xml.tmp");
    ASSERT_TRUE(SaveFileSafely("notes.xml", "new"));
    ASSERT_TRUE(SaveFileSafely("notes.xml", "newer"));
    EXPECT_EQ(ReadText("notes.xml"), "newer");
    EXPECT_EQ(ReadText("notes.xml.tmp"), "the user's own");
    EXPECT_EQ(ReadText("victim"), "untouched");
    EXPECT_TRUE(fs::is_symlink(".notes.xml.tmp"));
}

// What a save creates in the place of nothing or of a link: never the permissions of the
// link's target; a regular file it replaces keeps its own.
TEST(SafeSave, PermissionsOfTheNewFile) {
    using enum fs::perms;
    // In octal, everyone is 0644, owner is 0600 and open is 0666. No case expects 0666, so
    // permissions taken over from the link's target would show.
    const fs::perms everyone = owner_read | owner_write | group_read | others_read;
    const fs::perms owner = owner_read | owner_write;
    const fs::perms open = owner | group_read | group_write | others_read | others_write;
    // The last case asks for OwnerOnly but expects 0640, because the mode of the regular file
    // being replaced wins over the requested access.
    const struct {
        const char* in_place;  // "", "link" or "file"
        markup::FileAccess access;
        fs::perms expected;
    } cases[] = {
        {"", markup::FileAccess::Everyone, everyone},
        {"", markup::FileAccess::OwnerOnly, owner},
        {"link", markup::FileAccess::Everyone, everyone},
        {"link", markup::FileAccess::OwnerOnly, owner},
        {"file", markup::FileAccess::OwnerOnly, owner_read | owner_write | group_read},
    };
    for (const auto& c : cases) {
        const ScopedFolder folder;
        WriteText("target", "the link's target");
        // Set explicitly, as the mode a new file gets depends on the umask of whoever runs the
        // test.
        fs::permissions("target", open);
        if (std::string(c.in_place) == "link") fs::create_symlink(folder.path / "target", "data.xml");
        if (std::string(c.in_place) == "file") {
            WriteText("data.xml", "old");
            fs::permissions("data.xml", owner_read | owner_write | group_read);
        }
        ASSERT_TRUE(SaveFileSafely("data.xml", "new", c.access));
        // symlink_status looks at the name itself. With status, a link left in place would pass as
        // the regular file it points to.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("data.xml"))) << c.in_place;
        EXPECT_EQ(fs::symlink_status("data.xml").permissions(), c.expected) << c.in_place;
        EXPECT_EQ(ReadText("target"), "the link's target") << c.in_place;
        EXPECT_EQ(fs::status("target").permissions(), open) << c.in_place;
    }
}

TEST(SafeSave, TheLongestNamesStillSave) {
    const ScopedFolder folder;
    // 255 bytes, the most a name may have, ending in two-byte characters across the cut.
    std::string name(101, 'x');
    while (name.size() < 255) name += "\u00e9";
    // Here 101 + 77 * 2 is exactly 255, so nothing is cut. Had the loop ended at 256, this would
    // give 254 and drop one whole character, never half of one.
    name.resize(255 - (name.size() - 255) % 2);
    // Both names already have the full length, so a temporary name made by adding to the target's
    // name would be refused by the file system.
    for (const std::string& target : {name, std::string(255, 'y')}) {
        ASSERT_TRUE(SaveFileSafely(target, "new")) << target.size();
        ASSERT_TRUE(SaveFileSafely(target, "newer")) << target.size();
        EXPECT_EQ(ReadText(target), "newer");
    }
    EXPECT_EQ(Others(folder.path, {}).size(), 2u);
}

TEST(SafeSave, AMissingFolderFailsCleanly) {
    const ScopedFolder folder;
    std::error_code failure;
    EXPECT_FALSE(SaveFileSafely("missing/data.xml", "x", markup::FileAccess::Everyone, &failure));
    EXPECT_EQ(failure, std::errc::no_such_file_or_directory);
    // The failed save must not create the missing folder either.
    EXPECT_TRUE(Others(folder.path, {}).empty());
}

// Runs the check in a child with its own mount table, where it may mount file systems of
// its own; the child's exit code is the number of failed checks. Skips without the right.
void InMountNamespace(const std::function<int()>& check) {
    // Only the child changes its mount table, so its mounts go away with it and ScopedFolder can
    // clean up in the parent as usual.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The new table starts as a copy that may still share mount events with the original.
        // Making everything private, recursively from the root, keeps the child's mounts from
        // appearing outside.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit code exists only if the child ended by itself; after a signal WEXITSTATUS would mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status)) << "the check's process died";
    // 77 is kept for "no right to mount", so a check must never count up to it. The skip returns
    // from this function only, which is why the tests do nothing after calling it.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to mount file systems here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, see above";
}

// Used in place of EXPECT in the child, where a gtest failure would be recorded in the child's
// memory and lost. The 0 or 1 is added up into the exit code; stderr is unbuffered, so the message
// survives _exit.
int Check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "check failed: %s\n", what);
    return ok ? 0 : 1;
}

bool MountTmpfs(const fs::path& at, const char* options) {
    return ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

constexpr const char* OLD_FILE = "h\n<SCORE>77</SCORE>\n<T>1</T>\n<VOLUME_CONTROL>30</VOLUME_CONTROL>\n";

TEST(SafeSave, ReadOnlyProgramFolderKeepsTheFileInTheConfigurationFolder) {
    const ScopedFolder folder;
    fs::create_directories("program");
    InMountNamespace([&] {
        const fs::path program = folder.path / "program";
        if (!MountTmpfs(program, "size=1m")) return 77;
        WriteText(program / "KIVO.xml", OLD_FILE);
        // The file has to be written before the mount turns read-only. A mount is used rather than
        // permission bits because root, who may be running this, can write past those.
        if (::mount(nullptr, program.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
        ::setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
        fs::current_path(program);
        ResetSettings();
        ResetUserData();
        LoadUserData();
        g_nVolume = 80;
        SaveUserData();
        int failed = Check(ReadText("KIVO.xml") == OLD_FILE, "the program folder's file is unchanged");
        const std::string kept = ReadText(folder.path / "config/Zephra/KIVO.xml");
        // The test never sets the score, so 77 can only have come from the program folder's file
        // through LoadUserData.
        failed += Check(kept.find("<SCORE>77</SCORE>") != std::string::npos, "the score moved along");
        failed += Check(kept.find("<VOLUME_CONTROL>80</VOLUME_CONTROL>") != std::string::npos, "the new volume");
        // Clears the 80 from memory. The program folder's file still says 30, so reading 80
        // afterwards proves that the kept copy is preferred.
        ResetSettings();
        ResetUserData();
        LoadUserData();
        failed += Check(g_nVolume == 80, "the next start reads the kept copy");
        return failed;
    });
}

TEST(SafeSave, FullFileSystemKeepsTheOldFile) {
    const ScopedFolder folder;
    fs::create_directories("small");
    InMountNamespace([&] {
        const fs::path small = folder.path / "small";
        if (!MountTmpfs(small, "size=64k")) return 77;
        WriteText(small / "KIVO.xml", OLD_FILE);
        // Fill what is left.
        {
            std::FILE* filler = std::fopen((small / "filler").c_str(), "wb");
            const std::string block(4096, 'x');
            // Flushing after every block makes a full file system show at once instead of hiding
            // in the stream's buffer; the loop ends at the first short write or failed flush.
            while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
            std::fclose(filler);
        }
        // One mebibyte can never fit in 64 KiB, whatever the filler left free.
        int failed = Check(!SaveFileSafely(small / "big.xml", std::string(1 << 20, 'y')), "a large save fails");
        ::setenv("XDG_CONFIG_HOME", (small / "config").c_str(), 1);
        fs::current_path(small);
        ResetSettings();
        ResetUserData();
        LoadUserData();
        g_nScore = 1;
        SaveUserData();
        failed += Check(ReadText("KIVO.xml") == OLD_FILE, "the old file is whole");
        // The configuration folder lies on the same full file system, so falling back to it finds
        // no room either; the folder itself may remain.
        failed += Check(Others(small, {"KIVO.xml", "filler", "config"}).empty(), "no partial or temporary file stays");
        return failed;
    });
}

TEST(SafeSave, AProcessKilledWhileSavingLeavesOneWholeVersion) {
    const ScopedFolder folder;
    // The versions differ in letter, length and ending (4194309 and 3145733 bytes), so a cut or
    // mixed file equals neither.
    const std::string versions[2] = {std::string(4 << 20, 'a') + "end a", std::string(3 << 20, 'b') + "end b"};
    ASSERT_TRUE(SaveFileSafely("data.xml", versions[0]));
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Starts with the second version, as the first is already in place, and alternates
            // until the process is killed.
            for (int i = 1;; ++i) SaveFileSafely("data.xml", versions[i % 2]);
        }
        // The waits run from 15 to 176 milliseconds, so the kills fall at different moments of a
        // save.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 23 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for by now, so nothing is still writing while the file is
        // read.
        const std::string text = ReadText("data.xml");
        EXPECT_TRUE(text == versions[0] || text == versions[1]) << "round " << round << ": " << text.size() << " bytes";
    }
    // The next save clears what the killed one left behind.
    ASSERT_TRUE(SaveFileSafely("data.xml", "done"));
    EXPECT_TRUE(Others(folder.path, {"data.xml"}).empty());
}

}  // namespace
