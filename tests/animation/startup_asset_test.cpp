// The committed start-up animation file: what the generator writes today, and what the
// toy reads from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "animation/animation_files.h"
#include "animation/animation_system.h"
#include "platform/image.h"

namespace {

namespace fs = std::filesystem;

// Runs the generator program into a fresh temporary folder and compares its file byte for byte
// with the one in assets. The second test loads the committed file into a CAnimationSystem and
// checks its poses, slots and names.
TEST(StartupAsset, CommittedFileIsTheGeneratorsOutput) {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "zephra-startup.XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    ASSERT_EQ(std::system((std::string(MAKE_ANIMATIONS_PROGRAM) + " " + folder.string()).c_str()), 0);
    EXPECT_TRUE(platform::ReadFileBytes(folder / STARTUP_ANIMATION_FILE) ==
                platform::ReadFileBytes(fs::path(ZEPHRA_SOURCE_DIR) / "assets" / STARTUP_ANIMATION_FILE))
        << "start_up.xml differs: run make_animations on assets/";
    fs::remove_all(folder);
}

TEST(StartupAsset, ReadsIntoPosesAndShowsThatUseThem) {
    CAnimationSystem system;
    // The id counter is a global, so it starts from zero here for the last check to match the pose
    // count.
    g_nNextPoseId = 0;
    LoadMarkup(system, fs::path(ZEPHRA_SOURCE_DIR) / "assets" / STARTUP_ANIMATION_FILE);
    ASSERT_GE(system.m_Poses.size(), 5u);
    std::set<std::wstring> names;
    for (const auto& animation : system.m_Animations) {
        names.insert(animation->m_szName);
        // A run of poses from slot 0 with rising times, so the preview plays all of it.
        int used = 0;
        while (used < SLOT_COUNT && animation->m_aSlots[used].m_pPose) ++used;
        EXPECT_GE(used, 4) << animation->m_nId;
        for (int k = 1; k < used; ++k)
            EXPECT_GT(animation->m_aSlots[k].m_fTime, animation->m_aSlots[k - 1].m_fTime) << animation->m_nId;
        // A pose id in slot 5 after an empty slot 4 would fail here, since the run ended at 4.
        for (int k = used; k < SLOT_COUNT; ++k) EXPECT_EQ(animation->m_aSlots[k].m_nPoseId, -1);
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"DOORS_OPEN", L"WING_OUT", L"NACELLE_WAVE", L"FULL_SHOW"}));
    EXPECT_EQ(g_nNextPoseId, system.m_Poses.size());
}

}  // namespace
