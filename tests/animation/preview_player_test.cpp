// The preview player on the committed car: transport sequences, the frame step's one
// segment a frame, and animations whose slots the editor leaves odd.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation_system.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "recording_editor.h"
#include "shared/camera.h"

namespace {

// Picks the bone's frame in g_anBoneFrame and its three angles in a pose. The roll is the third,
// at index 3 * 1 + 2 = 5.
constexpr int LEFT_DOOR_BONE = 1;

// The car is loaded once for the suite, while the animation system and the recording editor are
// new for each test.
class Preview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        g_pCarModel = std::make_unique<models::CModel>();
        s_loaded = platform::Succeeded(g_pCarModel->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"));
        FillBoneTable();
    }
    static void TearDownTestSuite() { g_pCarModel.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_loaded);
        g_mWorld = platform::Matrix{};
        g_pCurrentAnimation = nullptr;
        m_system.SetEditor(&m_editor);
    }
    // The current animation belongs to m_system, which goes away with the fixture, so the global
    // pointer must not outlive it.
    void TearDown() override { g_pCurrentAnimation = nullptr; }
    // Poses in the first slots at these times; pose k rolls the left door by 0.2·k.
    CAnimation& Animation(std::vector<float> times) {
        // The system takes ownership of the poses and the animation, and the slots keep plain
        // pointers to the poses. Pass no more than SLOT_COUNT times.
        auto animation = std::make_unique<CAnimation>();
        for (std::size_t k = 0; k < times.size(); ++k) {
            auto pose = CAnimationSystem::NewPose();
            pose->m_nId = int(k);
            pose->m_afAngles[3 * LEFT_DOOR_BONE + 2] = 0.2f * float(k);
            CPose* added = m_system.AddPose(std::move(pose));
            animation->m_aSlots[k] = {int(k), added, times[k]};
        }
        CAnimation* added = m_system.AddAnimation(std::move(animation));
        g_pCurrentAnimation = added;
        // The range is worked out from the slots, so it comes after they are filled. A test that
        // changes a slot later has to call this again.
        m_system.SetPreviewRange(*added);
        return *added;
    }
    // The left door's local transform against the one that roll gives.
    void ExpectDoorRoll(float roll) {
        // Copied before SetFrameRotation overwrites the same frame. The door is left at the
        // expected roll, so use this as the last check on the pose.
        const platform::Matrix actual = models::NamedFrame(*g_pCarModel, g_anBoneFrame[LEFT_DOOR_BONE])->TransformationMatrix;
        models::SetFrameRotation(*g_pCarModel, g_anBoneFrame[LEFT_DOOR_BONE], 0, 0, roll);
        const platform::Matrix expected = models::NamedFrame(*g_pCarModel, g_anBoneFrame[LEFT_DOOR_BONE])->TransformationMatrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f) << "roll " << roll;
    }

    static inline bool s_loaded = false;
    CAnimationSystem m_system;
    RecordingEditor m_editor;
};

enum Op { PLAY, STOP, PAUSE, BACK, FORWARD, SEEK, UPDATE };

// One operation and the state expected after it. The value only matters for SEEK and UPDATE. In
// the calls, "time:" is the share of the end time in 2000ths, rounded down: 0.5 s of 3 s gives
// 333.
struct Step {
    Op op;
    float value;  // the seek fraction or the frame's time step
    unsigned segment;
    float time;
    const char* calls;  // what the editor is told
};

void RunSteps(CAnimationSystem& system, RecordingEditor& editor, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // Cleared before each operation so that the calls compared below belong to this step
        // alone. Time and segment carry over from one step to the next.
        editor.calls.clear();
        switch (step.op) {
        case PLAY: system.Play(); break;
        case STOP: system.Stop(); break;
        case PAUSE: system.TogglePause(); break;
        case BACK: system.StepBack(); break;
        case FORWARD: system.StepForward(); break;
        case SEEK: system.Seek(step.value); break;
        case UPDATE: system.UpdatePreview(step.value); break;
        }
        EXPECT_EQ(system.m_nSegment, step.segment) << "step " << i;
        EXPECT_NEAR(system.m_fTime, step.time, 1e-5f) << "step " << i;
        EXPECT_EQ(editor.calls, step.calls) << "step " << i;
    }
}

TEST_F(Preview, PlayLoopsOverTheSlotsOneSegmentAtATime) {
    Animation({0, 1, 2, 3});
    RunSteps(m_system, m_editor,
        {
            {PLAY, 0, 0, 0.0f, "mark:0"},
            {UPDATE, 0.5f, 0, 0.5f, "time:333"},
            {UPDATE, 0.6f, 1, 1.1f, "mark:1 time:733"},
            {UPDATE, 1.0f, 2, 2.1f, "mark:2 time:1400"},
            {UPDATE, 0.9f, 2, 3.0f, "time:2000"},  // the end time itself does not wrap yet
            {UPDATE, 0.05f, 0, 0.0f, "mark:0 time:0"},
            {STOP, 0, 0, 0.0f, "mark:0 time:0"},
            {UPDATE, 0.5f, 0, 0.0f, ""},  // stopped: time stands
        });
    EXPECT_EQ(m_system.m_bPlaying, 0);
    ExpectDoorRoll(0.0f);
}

TEST_F(Preview, AFrameCrossingTwoSlotTimesAdvancesOneSegmentAndExtrapolates) {
    Animation({0, 0.02f, 0.06f, 1.0f});
    RunSteps(m_system, m_editor, {{PLAY, 0, 0, 0.0f, "mark:0"}, {UPDATE, 0.1f, 1, 0.1f, "mark:1 time:200"}});
    // Time 0.1 is past both 0.02 and 0.06, but one update moves on by one segment only. In segment
    // 1 the fraction is (0.1 - 0.02) / (0.06 - 0.02) = 2, and it is not clamped, so the door rolls
    // to 0.6.
    EXPECT_NEAR(m_system.SegmentFraction(), 2.0f, 1e-4f);
    ExpectDoorRoll(0.2f + 2.0f * 0.2f);
}

// The half second spent paused is not made up later. At exactly 1.0 the player is still in segment
// 0 with fraction 1, which already shows pose 1, a roll of 0.2.
TEST_F(Preview, PauseFreezesAndResumesFromTheSameTime) {
    Animation({0, 1, 2, 3});
    RunSteps(m_system, m_editor,
        {
            {PLAY, 0, 0, 0.0f, "mark:0"},
            {UPDATE, 0.5f, 0, 0.5f, "time:333"},
            {PAUSE, 0, 0, 0.5f, ""},
            {UPDATE, 0.5f, 0, 0.5f, ""},
            {PAUSE, 0, 0, 0.5f, ""},
            {UPDATE, 0.5f, 0, 1.0f, "time:666"},
        });
    ExpectDoorRoll(0.2f);
}

// Four slots make three segments, so there is no segment 3 to step to. The last slot is shown by
// holding segment 2 just before its end, at 2.994, with slot 3 marked. Stepping also leaves the
// player playing and paused, even without Play.
TEST_F(Preview, StepsHoldOnSlotsAndTheLastSlotEndsTheLastSegment) {
    Animation({0, 1, 2, 3});
    RunSteps(m_system, m_editor,
        {
            {FORWARD, 0, 1, 1.0f, "mark:1 time:666"},
            {FORWARD, 0, 2, 2.0f, "mark:2 time:1333"},
            {FORWARD, 0, 2, 2.994f, "mark:3 time:1995"},
            {FORWARD, 0, 2, 2.994f, "mark:3 time:1995"},
            {BACK, 0, 2, 2.0f, "mark:2 time:1333"},  // first back to the last segment's start
            {BACK, 0, 1, 1.0f, "mark:1 time:666"},
            {BACK, 0, 0, 0.0f, "mark:0 time:0"},
            {BACK, 0, 0, 0.0f, "mark:0 time:0"},
        });
    EXPECT_EQ(m_system.m_bPlaying, 1);
    EXPECT_EQ(m_system.m_bPaused, 1);
    ExpectDoorRoll(0.0f);
}

// Seek sets the time at once, but the segment follows by one per call: from segment 0, the end at
// 3.0 takes two calls to reach segment 2. The same holds on the way back.
TEST_F(Preview, SeekMovesAtMostOneSegmentEachWayAndFractionOneHoldsTheEnd) {
    Animation({0, 1, 2, 3});
    RunSteps(m_system, m_editor,
        {
            {SEEK, 1.0f, 1, 3.0f, "mark:1"},
            {SEEK, 1.0f, 2, 3.0f, "mark:2"},
            {SEEK, 1.0f, 2, 3.0f, ""},  // the end time exactly: no wrap
            {SEEK, 0.1f, 1, 0.3f, "mark:1"},
            {SEEK, 0.1f, 0, 0.3f, "mark:0"},
            {SEEK, 0.0f, 0, 0.0f, ""},
        });
    m_system.Seek(1.0f);
    m_system.Seek(1.0f);
    ExpectDoorRoll(0.6f);
}

TEST_F(Preview, PlayEndsAtTheFirstGapAndResetKeepsPlaying) {
    CAnimation& animation = Animation({0, 1, 2, 3});
    // Slot 3 still has its pose but lies behind the gap, so the range ends at slot 1, time 1.0.
    // Time 1.1 therefore wraps.
    animation.m_aSlots[2] = {};
    m_system.SetPreviewRange(animation);
    RunSteps(m_system, m_editor, {{PLAY, 0, 0, 0.0f, "mark:0"}, {UPDATE, 0.9f, 0, 0.9f, "time:1800"},
                             {UPDATE, 0.2f, 0, 0.0f, "mark:0 time:0"}});
    EXPECT_EQ(m_system.m_fEndTime, 1.0f);
    m_system.UpdatePreview(0.5f);
    RunSteps(m_system, m_editor, {{UPDATE, 0.0f, 0, 0.5f, "time:1000"}});
    // Unlike Stop, this only sends the time back to zero and leaves the player running.
    m_system.ResetPreview();
    EXPECT_EQ(m_system.m_bPlaying, 1);
    EXPECT_EQ(m_system.m_fTime, 0.0f);
}

// Catches a pose spoiled by a division by zero, as a segment between two equal slot times has no
// length.
bool DoorIsFinite() {
    const platform::Matrix& m = models::NamedFrame(*g_pCarModel, g_anBoneFrame[LEFT_DOOR_BONE])->TransformationMatrix;
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

TEST_F(Preview, OddSlotsKeepTheSegmentInRangeAndShowOnlyPosesThatExist) {
    struct Case {
        const char* what;
        std::vector<float> times;
        std::vector<int> empty;
    };
    std::vector<float> sixteen;
    for (int k = 0; k < SLOT_COUNT; ++k) sixteen.push_back(0.1f * float(k));
    const Case cases[] = {
        {"equal times", {0, 1, 1, 2}, {}},
        {"falling times", {0, 2, 1, 0.5f}, {}},
        {"all times zero", {0, 0, 0}, {}},
        {"an empty slot before a pose", {0, 1, 2, 3}, {1}},
        {"only one pose", {0}, {}},
        {"every slot in use", sixteen, {}},
        {"empty first slot", {0, 1, 2}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The system is shared by the cases, so the poses and animation of the previous one are
        // dropped before new ones reuse the same ids.
        m_system.Clear();
        CAnimation& animation = Animation(c.times);
        // The emptied slot keeps its time, so only the id and the missing pose show that it is
        // empty.
        for (int k : c.empty) animation.m_aSlots[k] = {-1, nullptr, animation.m_aSlots[k].m_fTime};
        m_system.SetPreviewRange(animation);
        m_system.Play();
        // Four seconds in all, more than the latest slot time of 3, so playback also gets past the
        // end.
        for (int i = 0; i < 40; ++i) {
            m_system.UpdatePreview(0.1f);
            // The last segment joins slots 14 and 15. A higher index would have no slot after it.
            ASSERT_LE(m_system.m_nSegment, 14u);
            EXPECT_TRUE(std::isfinite(m_system.SegmentFraction()));
        }
        // More steps than there are slots, so the stepping also runs against the end. The seeks
        // below include fractions outside 0 to 1.
        for (int i = 0; i < 20; ++i) m_system.StepForward();
        ASSERT_LE(m_system.m_nSegment, 14u);
        for (float f : {1.0f, 0.5f, 2.0f, -1.0f}) m_system.Seek(f);
        ASSERT_LE(m_system.m_nSegment, 14u);
        for (int i = 0; i < 20; ++i) m_system.StepBack();
        EXPECT_EQ(m_system.m_nSegment, 0u);
        EXPECT_TRUE(DoorIsFinite());
    }
}

TEST_F(Preview, WithoutACurrentAnimationNothingHappens) {
    // The range is set up properly first, so the missing current animation is the only thing that
    // holds the calls back.
    Animation({0, 1});
    g_pCurrentAnimation = nullptr;
    m_system.Play();
    m_system.UpdatePreview(0.5f);
    m_system.StepForward();
    m_system.Seek(0.5f);
    m_system.Stop();
    m_system.ResetPreview();
    EXPECT_EQ(m_editor.calls, "");
    EXPECT_EQ(m_system.m_bPlaying, 0);
    EXPECT_EQ(m_system.m_fTime, 0.0f);
}

}  // namespace
