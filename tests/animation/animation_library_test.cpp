// The pose and animation library: lookups, identifiers with their unsigned arithmetic,
// slot links, removal, the editor's slider conversion and a bone's rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/animation_system.h"

namespace {

// The pose id counter and both selections are globals that outlive a test, so SetUp resets them,
// while m_system is a member and comes up new with each test. The two add helpers set the id by
// hand and move the record into the system, keeping only the raw pointer that the add call
// returns.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        g_nNextPoseId = 0;
        g_pCurrentPose = nullptr;
        g_pCurrentAnimation = nullptr;
    }
    CPose* AddPose(std::int32_t id) {
        auto pose = CAnimationSystem::NewPose();
        pose->m_nId = id;
        return m_system.AddPose(std::move(pose));
    }
    CAnimation* AddAnimation(std::int32_t id) {
        auto animation = std::make_unique<CAnimation>();
        animation->m_nId = id;
        return m_system.AddAnimation(std::move(animation));
    }
    CAnimationSystem m_system;
};

TEST_F(Library, NewRecordsStartUnassignedAndEmpty) {
    const auto pose = CAnimationSystem::NewPose();
    EXPECT_EQ(pose->m_nId, -1);
    EXPECT_EQ(pose->m_szName[0], L'\0');
    const CAnimation animation;
    for (const CPoseSlot& slot : animation.m_aSlots) {
        EXPECT_EQ(slot.m_nPoseId, -1);
        EXPECT_EQ(slot.m_pPose, nullptr);
        EXPECT_EQ(slot.m_fTime, 0.0f);
    }
}

// A pose with id -1 is in the list here, yet looking up -1 must still give null, because -1 marks
// an unassigned record. Of the two poses with id 7, the one added first wins.
TEST_F(Library, FindPoseTakesTheFirstMatchAndNeverMatchesMinusOne) {
    EXPECT_EQ(m_system.FindPose(5), nullptr) << "empty list";
    CPose* unassigned = AddPose(-1);
    CPose* firstSeven = AddPose(7);
    AddPose(7);
    CPose* three = AddPose(3);
    struct Case {
        std::int32_t id;
        CPose* expected;
    };
    for (const Case& c : {Case{-1, nullptr}, Case{7, firstSeven}, Case{3, three}, Case{4, nullptr}})
        EXPECT_EQ(m_system.FindPose(c.id), c.expected) << c.id;
    EXPECT_NE(unassigned, nullptr);
}

TEST_F(Library, LoadedPoseIdsMoveTheNextIdPastTheLargest) {
    struct Case {
        std::vector<std::int32_t> loaded;
        std::uint32_t next;
    };
    const Case cases[] = {
        {{7, 3}, 8}, {{3, 7}, 8}, {{0}, 1}, {{}, 0},
        {{-1}, 0},      // the unsigned maximum plus one wraps
        {{-1, 5}, 6},   // after the wrap a later id counts again
        {{2, 2, 2}, 3},
    };
    for (const Case& c : cases) {
        // The counter is global and would carry over from the previous row. In row {7, 3} the 7
        // raises it to 8 and the 3 leaves it there, so the allocation returns 8 and leaves 9
        // behind.
        g_nNextPoseId = 0;
        for (std::int32_t id : c.loaded) m_system.NoteLoadedPoseId(id);
        EXPECT_EQ(m_system.AllocatePoseId(), c.next) << c.loaded.size();
        EXPECT_EQ(g_nNextPoseId, c.next + 1);
    }
}

// Ids are compared as unsigned, so in {3, -1} the -1 counts as 4294967295 and adding one wraps to
// 0. An empty list gives 1, the same as a list that holds only id 0.
TEST_F(Library, NextAnimationIdIsOnePastTheLargestUnsigned) {
    struct Case {
        std::vector<std::int32_t> ids;
        std::int32_t next;
    };
    for (const Case& c : {Case{{}, 1}, Case{{4, 9}, 10}, Case{{9, 4}, 10}, Case{{0}, 1}, Case{{3, -1}, 0}}) {
        m_system.Clear();
        for (std::int32_t id : c.ids) AddAnimation(id);
        EXPECT_EQ(m_system.NextAnimationId(), c.next) << c.ids.size();
    }
}

TEST_F(Library, LinkSlotsResolvesIdsAndEmptiesTheRestKeepingTheirTimes) {
    CPose* seven = AddPose(7);
    CAnimation* animation = AddAnimation(1);
    animation->m_aSlots[0] = {7, nullptr, 0.5f};
    animation->m_aSlots[1] = {8, seven, 1.5f};  // a stale reference to a pose that does not match
    animation->m_aSlots[2] = {-1, seven, 2.0f};
    // Linking must go by the id alone: slots 1 and 2 both point at a pose that still exists, but
    // neither id leads to it, so both pointers have to be dropped.
    m_system.LinkSlots(*animation);
    EXPECT_EQ(animation->m_aSlots[0].m_pPose, seven);
    EXPECT_EQ(animation->m_aSlots[0].m_nPoseId, 7);
    for (int k : {1, 2}) {
        EXPECT_EQ(animation->m_aSlots[k].m_pPose, nullptr) << k;
        EXPECT_EQ(animation->m_aSlots[k].m_nPoseId, -1) << k;
    }
    EXPECT_EQ(animation->m_aSlots[1].m_fTime, 1.5f);
}

TEST_F(Library, RemovingAPoseKeepsTheOrderAndLeavesNoReferenceToIt) {
    CPose* a = AddPose(1);
    CPose* b = AddPose(2);
    CPose* c = AddPose(3);
    CAnimation* animation = AddAnimation(1);
    animation->m_aSlots[3] = {2, b, 1.0f};
    g_pCurrentPose = b;
    m_system.RemovePose(b);
    ASSERT_EQ(m_system.m_Poses.size(), 2u);
    EXPECT_EQ(m_system.m_Poses[0].get(), a);
    EXPECT_EQ(m_system.m_Poses[1].get(), c);
    EXPECT_EQ(animation->m_aSlots[3].m_pPose, nullptr);
    // Removal clears the pointer only. The slot keeps id 2 until LinkSlots looks it up, finds no
    // pose and sets it to -1.
    EXPECT_EQ(animation->m_aSlots[3].m_nPoseId, 2);
    EXPECT_EQ(g_pCurrentPose, nullptr);
    m_system.LinkSlots(*animation);
    EXPECT_EQ(animation->m_aSlots[3].m_nPoseId, -1);
}

TEST_F(Library, ClearEmptiesBothListsAndTheSelections) {
    g_pCurrentPose = AddPose(1);
    g_pCurrentAnimation = AddAnimation(1);
    CAnimation* other = AddAnimation(2);
    // The animation removed is also the current one, so the selection must end up null instead of
    // pointing at a destroyed record.
    m_system.RemoveAnimation(g_pCurrentAnimation);
    EXPECT_EQ(g_pCurrentAnimation, nullptr);
    ASSERT_EQ(m_system.m_Animations.size(), 1u);
    EXPECT_EQ(m_system.m_Animations[0].get(), other);
    m_system.Clear();
    EXPECT_TRUE(m_system.m_Poses.empty());
    EXPECT_TRUE(m_system.m_Animations.empty());
    EXPECT_EQ(g_pCurrentPose, nullptr);
}

TEST(Slider, EndsAndMiddleMapToPlusPiZeroAndMinusPi) {
    struct Case {
        int slider;
        float angle;
    };
    for (const Case& c : {Case{0, platform::PI}, Case{1000, 0.0f}, Case{2000, -platform::PI}, Case{500, platform::PI / 2}})
        EXPECT_NEAR(AngleFromSlider(c.slider), c.angle, 1e-6f) << c.slider;
}

TEST(Slider, AnglesTruncateTowardZero) {
    struct Case {
        float angle;
        int slider;
    };
    // The slider value is 1000 - angle * 1000 / pi, cut to an integer: 1.0 gives 681.69 and so
    // 681, 0.5 gives 840.85 and so 840. Rounding to the nearest step would fail both.
    for (const Case& c : {Case{1.0f, 681}, Case{-1.0f, 1318}, Case{0.0f, 1000}, Case{0.5f, 840}})
        EXPECT_EQ(SliderFromAngle(c.angle), c.slider) << c.angle;
}

TEST(Slider, ARoundTripLosesAtMostOneStep) {
    for (int v = 0; v <= 2000; v += 7) {
        // The cut can drop a float result that lies just under a whole step to the step below, so
        // exact equality is not asked for.
        const int back = SliderFromAngle(AngleFromSlider(v));
        EXPECT_LE(std::abs(back - v), 1) << v;
    }
}

TEST(BoneRotation, RollsThenPitchesThenYawsWithTheBonesThreeAngles) {
    CPose pose;
    // Angles are stored three to a bone, so those of bone 4 start at index 12.
    pose.m_afAngles[3 * 4 + 0] = 0.3f;   // pitch of bone 4
    pose.m_afAngles[3 * 4 + 1] = -0.8f;  // yaw
    pose.m_afAngles[3 * 4 + 2] = 1.1f;   // roll
    const platform::Matrix m = platform::MatrixRotationQuaternion(BoneRotation(pose, 4));
    // The leftmost factor acts first, which puts the roll about Z before the pitch about X and the
    // yaw about Y.
    const platform::Matrix expected =
        platform::MatrixRotationZ(1.1f) * platform::MatrixRotationX(0.3f) * platform::MatrixRotationY(-0.8f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-5f) << r << c;
    // Bone 3 was left at zero angles, so it must give the identity rotation, untouched by the
    // values of its neighbour.
    const platform::Quaternion rest = BoneRotation(pose, 3);
    EXPECT_EQ(rest.w, 1.0f);
}

TEST(BoneTable, FillsTheFramesInBoneOrder) {
    FillBoneTable();
    // Bones 9 to 14 all map to frame 50, so a frame number does not identify a bone.
    const int expected[BONE_COUNT] = {1, 3, 4, 35, 36, 53, 69, 85, 42, 50, 50, 50, 50, 50, 50};
    for (int b = 0; b < BONE_COUNT; ++b) EXPECT_EQ(g_anBoneFrame[b], expected[b]) << b;
}

}  // namespace
