// The car's part groups, fans and door bell on the committed car, with the real sound
// effects playing into OpenAL's wave writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "animation/animation_system.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

using models::ModelFrame;
using platform::Matrix;

// The return value is a string literal, so two calls with the same state give the same pointer.
// ExpectGroups relies on that.
const char* StateName(int state) {
    switch (state) {
    case PART_RETRACTED: return "retracted";
    case PART_EXTENDING: return "extending";
    case PART_EXTENDED: return "extended";
    case PART_RETRACTING: return "retracting";
    }
    return "?";
}

// Stricter than comparing floats: 0.0 and -0.0 count as different. Used where a transform must be
// left untouched or restored without any rounding error.
bool SameBits(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof(Matrix)) == 0; }

void ExpectNear(const Matrix& actual, const Matrix& expected, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << what << " " << r << c;
}

// The tables below fill this by position, in the order wing, group C, nacelles, left door, right
// door. Empty braces mean everything is in.
struct Groups {
    int wing = PART_RETRACTED, groupC = PART_RETRACTED, nacelle = PART_RETRACTED;
    int left = PART_RETRACTED, right = PART_RETRACTED;
};

class PartMotions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sound_test::UseWaveOutput();
        // Both counters go back to zero before the load, because the tests address frames by fixed
        // numbers.
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        g_pCarModel = std::make_unique<models::CModel>();
        // The result is only kept here. SetUp asserts it, so after a failed load each test stops
        // before it touches the car.
        s_loaded = platform::Succeeded(g_pCarModel->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"));
        // The folder object lives to the end of this function, so the sound effects are built
        // while it is in force.
        const sound_test::ScopedWorkingFolder assets(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");
        g_pSoundEffects = std::make_unique<CSoundEffects>(nullptr);
    }
    static void TearDownTestSuite() {
        g_pSoundEffects.reset();
        g_pCarModel.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_loaded);
        // The car is shared by the whole suite and keeps the pose of the previous test, so the
        // local transforms go back to rest first and the combined matrices are then computed from
        // them.
        models::WalkFrames(g_pCarModel->m_pRoot, [](ModelFrame& f) { f.TransformationMatrix = f.RestMatrix; });
        g_mWorld = platform::MatrixIdentity();
        models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
        // These are globals that outlive a test. A door left open or an engine left running would
        // change the outcome of the next one.
        g_bLeftDoorOpen = g_bRightDoorOpen = 0;
        g_bEngineOn = 0;
        g_nFlightPhase = PHASE_START;
        g_nClickState = 0;
        // Silenced so that a Playing check can only see a sound started by the current test.
        for (SoundId id : {SoundId::Activator, SoundId::DoorBell}) g_pSoundEffects->Stop(id);
        m_system = std::make_unique<CAnimationSystem>();
    }

    static ModelFrame* Frame(int number) { return models::NamedFrame(*g_pCarModel, number); }
    // A fresh system with the five groups in the given states.
    void StartWith(const Groups& groups) {
        // Replaces the object, so pointers or references into the old system must not be used
        // afterwards. Only the states are set: the angles keep their fresh values and the global
        // door flags are left to the caller.
        m_system = std::make_unique<CAnimationSystem>();
        m_system->m_nWingState = groups.wing;
        m_system->m_nGroupCState = groups.groupC;
        m_system->m_nNacelleState = groups.nacelle;
        m_system->m_nLeftDoorState = groups.left;
        m_system->m_nRightDoorState = groups.right;
    }
    void ExpectGroups(const Groups& groups, const char* what) const {
        // EXPECT_EQ compares the two pointers here, which works because both come from StateName.
        // A failure prints the state's name instead of a number.
        EXPECT_EQ(StateName(m_system->m_nWingState), StateName(groups.wing)) << what;
        EXPECT_EQ(StateName(m_system->m_nGroupCState), StateName(groups.groupC)) << what;
        EXPECT_EQ(StateName(m_system->m_nNacelleState), StateName(groups.nacelle)) << what;
        EXPECT_EQ(StateName(m_system->m_nLeftDoorState), StateName(groups.left)) << what;
        EXPECT_EQ(StateName(m_system->m_nRightDoorState), StateName(groups.right)) << what;
    }
    bool Playing(SoundId id) const { return g_pSoundEffects->IsPlaying(id); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) m_system->UpdatePartMotions(m_dt, FrameInput{});
    }
    // Frames until the state changes away from the moving one, at most a minute's worth.
    int RunWhile(const int& state, int moving) {
        // The state is taken by reference and read again after each update, so it has to be a
        // field of the live system. At the default step 3600 frames are 60 seconds. Reaching the
        // limit is not reported, so callers check the state afterwards.
        int frames = 0;
        while (state == moving && frames < 3600) {
            m_system->UpdatePartMotions(m_dt, FrameInput{});
            ++frames;
        }
        return frames;
    }

    static bool s_loaded;
    // The time step Run and RunWhile pass on. A test may change it freely, as each test gets its
    // own fixture object.
    float m_dt = 1.0f / 60;
    std::unique_ptr<CAnimationSystem> m_system;
};
bool PartMotions::s_loaded = false;

// A toggle in mid-motion reverses the group: retracting turns to extending and extending to
// retracting, without waiting for the end of the travel.
TEST_F(PartMotions, ToggleSendsInGroupsOutAndOutGroupsIn) {
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{PART_RETRACTED, PART_EXTENDING}, Case{PART_RETRACTING, PART_EXTENDING},
                          Case{PART_EXTENDED, PART_RETRACTING}, Case{PART_EXTENDING, PART_RETRACTING}}) {
        m_system->m_nNacelleState = m_system->m_nGroupCState = c.from;
        // Stopped in each round, otherwise the sound from the round before could satisfy the check
        // below.
        g_pSoundEffects->Stop(SoundId::Activator);
        m_system->ToggleNacelles();
        EXPECT_EQ(m_system->m_nNacelleState, c.to) << StateName(c.from);
        EXPECT_TRUE(Playing(SoundId::Activator));
        m_system->ToggleGroupC();
        EXPECT_EQ(m_system->m_nGroupCState, c.to) << StateName(c.from);
    }
}

TEST_F(PartMotions, ClickPartFollowsTheGroupsRules) {
    // Short names for the table, read in the order of Groups. {R, X, T, R, R} is wings in, group C
    // out, nacelles retracting and both doors in.
    constexpr int R = PART_RETRACTED, G = PART_EXTENDING, X = PART_EXTENDED, T = PART_RETRACTING;
    struct Case {
        const char* what;
        int clicked;
        Groups before;
        int leftOpen, rightOpen;
        Groups after;
        bool activator;
    };
    // Clicking frame 84 with {R, X, X, R, R} gives {G, X, T, R, R}: the wings start out, group C
    // stays out and the nacelles make room. The reverse does not hold: a nacelle click is refused
    // while the wings are out or extending, and accepted once they retract.
    const Case cases[] = {
        {"a wing with everything in also extends group C", 35, {}, 0, 0, {G, G, R, R, R}, true},
        {"a wing part again retracts only the wings", 9, {G, G, R, R, R}, 0, 0, {T, G, R, R, R}, true},
        {"a wing while the nacelles are out retracts them too", 84, {R, X, X, R, R}, 0, 0, {G, X, T, R, R}, true},
        {"a nacelle while the wings are out does nothing", 47, {X, X, R, R, R}, 0, 0, {X, X, R, R, R}, false},
        {"a nacelle while the wings extend does nothing", 93, {G, X, R, R, R}, 0, 0, {G, X, R, R, R}, false},
        {"a nacelle while the wings retract extends it", 37, {T, X, R, R, R}, 0, 0, {T, X, G, R, R}, true},
        {"group C with wings in and doors shut", 14, {}, 0, 0, {R, G, R, R, R}, true},
        {"group C refused while a door is open", 32, {R, X, R, X, R}, 1, 0, {R, X, R, X, R}, false},
        {"group C refused while the wings extend", 13, {G, G, R, R, R}, 0, 0, {G, G, R, R, R}, false},
        {"the left door with group C in extends group C", 3, {}, 0, 0, {R, G, R, G, R}, true},
        {"the right door while the left is open leaves group C", 4, {R, R, R, X, R}, 1, 0, {R, R, R, X, G}, true},
        {"the left door with group C out leaves it", 3, {R, X, R, R, R}, 0, 0, {R, X, R, G, R}, true},
        {"closing an open door", 4, {R, X, R, R, X}, 0, 1, {R, X, R, R, T}, true},
        {"no hit", models::NO_FRAME_HIT, {}, 0, 0, {}, false},
        {"a frame that is no candidate", 50, {}, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        StartWith(c.before);
        // StartWith does not touch these flags and no frame runs in this test to update them, so
        // each row states them itself.
        g_bLeftDoorOpen = c.leftOpen;
        g_bRightDoorOpen = c.rightOpen;
        g_pSoundEffects->Stop(SoundId::Activator);
        m_system->ClickPart(c.clicked);
        ExpectGroups(c.after, c.what);
        EXPECT_EQ(Playing(SoundId::Activator), c.activator) << c.what;
        // None of the clicked frames is a fan duct. Frame 50 is a fan itself, and clicking it does
        // not start it either.
        EXPECT_EQ(m_system->m_bAnySpin, 0) << c.what;
    }
}

TEST_F(PartMotions, ClickingAFanDuctSpinsItsFan) {
    // Listed in the order of the spin records: duct 92 drives record 0, duct 59 record 3.
    const int ducts[SPIN_COUNT] = {92, 76, 42, 59};
    for (int k = 0; k < SPIN_COUNT; ++k) {
        // A new system for each duct, so that the fan started in the previous round does not count
        // as active.
        m_system = std::make_unique<CAnimationSystem>();
        m_system->ClickPart(ducts[k]);
        EXPECT_EQ(m_system->m_bAnySpin, 1);
        for (int j = 0; j < SPIN_COUNT; ++j) {
            EXPECT_EQ(m_system->m_aSpin[j].bActive, j == k) << ducts[k];
            // The speed is 0.6 straight after the click. The decay only sets in with the first
            // update.
            EXPECT_EQ(m_system->m_aSpin[j].fSpeed, j == k ? 0.6f : 0.0f) << ducts[k];
        }
    }
}

TEST_F(PartMotions, GroupsStopExactlyAtTheirAnglesAndPoseTheirFrames) {
    struct Case {
        int clicked;
        const int* state;
        const float* angle;
        float extended;
        std::vector<int> frames;
        bool pitch;
    };
    // The rows point into the current system, so it must not be replaced inside the loop. The
    // groups therefore add up: the nacelles are still out when the doors open. The doors turn a
    // quarter turn each, in opposite directions.
    const Case cases[] = {
        {47, &m_system->m_nNacelleState, &m_system->m_fNacelleAngle, 0.6911504f, {53, 69, 36, 85}, true},
        {4, &m_system->m_nRightDoorState, &m_system->m_fRightDoorAngle, -1.5707964f, {4}, false},
        {3, &m_system->m_nLeftDoorState, &m_system->m_fLeftDoorAngle, 1.5707964f, {3}, false},
    };
    for (const Case& c : cases) {
        m_system->ClickPart(c.clicked);
        // One frame first, to show that the motion takes time and does not jump to its end state.
        Run(1);
        EXPECT_EQ(*c.state, PART_EXTENDING);
        RunWhile(*c.state, PART_EXTENDING);
        EXPECT_EQ(*c.state, PART_EXTENDED);
        // Compared exactly: the last step has to end on the limit itself, although the travel need
        // not be a whole number of frame steps.
        EXPECT_EQ(*c.angle, c.extended);
        for (int number : c.frames) {
            // Translation sits in row 3 of these matrices, so the left factor acts first: the part
            // turns about its own origin and is then placed by its rest transform.
            const Matrix rotation = c.pitch ? platform::MatrixRotationX(c.extended) : platform::MatrixRotationZ(c.extended);
            ExpectNear(Frame(number)->TransformationMatrix, rotation * Frame(number)->RestMatrix, "extended");
        }
    }
    // Resting groups are left alone: frames keep whatever transform they were given.
    const Matrix moved = platform::MatrixTranslation(1, 2, 3);
    // An arbitrary transform on a nacelle frame whose group is fully out. An update that posed
    // resting groups again would overwrite it.
    Frame(53)->TransformationMatrix = moved;
    Run(3);
    EXPECT_TRUE(SameBits(Frame(53)->TransformationMatrix, moved));
}

// The bell starts when the first door reaches the end of its opening, still plays with both doors
// open, and falls silent only when both are fully shut.
TEST_F(PartMotions, TheBellRingsWhileExactlyOneDoorHasOpenedAndStopsWhenTheLastIsShut) {
    m_system->m_nGroupCState = PART_EXTENDED;  // keeps group C out of the way
    m_system->ClickPart(3);
    Run(1);
    EXPECT_FALSE(Playing(SoundId::DoorBell)) << "while the first door opens";
    RunWhile(m_system->m_nLeftDoorState, PART_EXTENDING);
    // The flag is set when the opening ends, not at the click.
    EXPECT_EQ(g_bLeftDoorOpen, 1);
    EXPECT_TRUE(Playing(SoundId::DoorBell)) << "the first door has opened";

    m_system->ClickPart(4);
    RunWhile(m_system->m_nRightDoorState, PART_EXTENDING);
    EXPECT_EQ(g_bRightDoorOpen, 1);
    EXPECT_TRUE(Playing(SoundId::DoorBell)) << "the second door has opened too";

    // A second click on an open door shuts it. The flag stays at 1 until the door is fully in.
    m_system->ClickPart(3);
    Run(1);
    EXPECT_EQ(g_bLeftDoorOpen, 1) << "a closing door still counts as open";
    RunWhile(m_system->m_nLeftDoorState, PART_RETRACTING);
    EXPECT_EQ(g_bLeftDoorOpen, 0);
    EXPECT_TRUE(Playing(SoundId::DoorBell)) << "one of two open doors has closed";

    m_system->ClickPart(4);
    Run(1);
    EXPECT_TRUE(Playing(SoundId::DoorBell)) << "while the last door closes";
    RunWhile(m_system->m_nRightDoorState, PART_RETRACTING);
    EXPECT_FALSE(Playing(SoundId::DoorBell)) << "the last door has closed";
}

TEST_F(PartMotions, GroupCLiftsReturnExactlyToRestAtUnevenFrameRates) {
    const Matrix rest26 = Frame(26)->TransformationMatrix;
    const Matrix rest33 = Frame(33)->TransformationMatrix;
    // Steps from 3 to 100 ms, so the travel out and the travel back are cut into different pieces.
    const float steps[] = {0.013f, 0.1f, 0.047f, 0.0166f, 0.0711f, 0.003f};
    int k = 0;
    m_system->ToggleGroupC();
    while (m_system->m_nGroupCState == PART_EXTENDING) {
        m_dt = steps[k++ % 6];
        m_system->UpdatePartMotions(m_dt, FrameInput{});
    }
    ASSERT_EQ(m_system->m_nGroupCState, PART_EXTENDED);
    // The hatch angle divided by its rate gives the travel time: 1.8325852 / 1.2 is about 1.53 s.
    // The lifts move for as long as the hatch turns, so frame 26 rises by about 0.46 and frame 33
    // by about 9.2. The last step can run past the end, hence a tolerance of one longest step, 0.1
    // s.
    const float seconds = 1.8325852f / 1.2f;
    EXPECT_NEAR(Frame(26)->TransformationMatrix.m[3][1] - rest26.m[3][1], 0.3f * seconds, 0.3f * 0.1f);
    EXPECT_NEAR(Frame(33)->TransformationMatrix.m[3][1] - rest33.m[3][1], 6.0f * seconds, 6.0f * 0.1f);
    ExpectNear(Frame(14)->TransformationMatrix, platform::MatrixRotationX(1.8325852f) * Frame(14)->RestMatrix, "hatch");
    ExpectNear(Frame(15)->TransformationMatrix, platform::MatrixRotationZ(1.8325852f) * Frame(15)->RestMatrix, "flap");

    // Half way back, then out again and fully in, at other rates.
    m_system->ToggleGroupC();
    // Multiplying by 5 modulo 6 walks the table backwards. Seven steps add up to at most 0.36 s,
    // well short of the 1.53 s the way out took.
    for (int i = 0; i < 7; ++i) {
        m_dt = steps[(k++ * 5) % 6];
        m_system->UpdatePartMotions(m_dt, FrameInput{});
    }
    m_system->ToggleGroupC();
    // RunWhile uses m_dt, which still holds the last step of the loop above.
    RunWhile(m_system->m_nGroupCState, PART_EXTENDING);
    m_system->ToggleGroupC();
    while (m_system->m_nGroupCState == PART_RETRACTING) {
        m_dt = steps[(k++ * 5) % 6];
        m_system->UpdatePartMotions(m_dt, FrameInput{});
    }
    // Adding and subtracting lifts in unequal steps would leave a small remainder, which could
    // build up over repeated cycles. Bit equality demands that the frames are put back to their
    // rest values.
    EXPECT_TRUE(SameBits(Frame(26)->TransformationMatrix, rest26));
    EXPECT_TRUE(SameBits(Frame(33)->TransformationMatrix, rest33));
    EXPECT_TRUE(SameBits(Frame(14)->TransformationMatrix, Frame(14)->RestMatrix));
}

TEST_F(PartMotions, TheEngineSpinsTheFansAndTheyWindDownInAbout20Point6Seconds) {
    g_bEngineOn = 1;
    const Matrix before = Frame(88)->TransformationMatrix;
    Run(1);
    // The engine sets 3.8 and the same update already decays it by exp(-0.4 / 60), giving about
    // 3.775. That speed is the angle turned in one frame, not in one second.
    const float speed = 3.8f * std::exp(-0.4f / 60);
    ExpectNear(Frame(88)->TransformationMatrix, platform::MatrixRotationZ(-speed) * before, "fan 0");
    for (const SpinRecord& spin : m_system->m_aSpin) EXPECT_FLOAT_EQ(spin.fSpeed, speed);

    g_bEngineOn = 0;
    int frames = 0;
    while (m_system->m_bAnySpin && frames < 60 * 60) {
        m_system->UpdatePartMotions(m_dt, FrameInput{});
        ++frames;
    }
    // The speed falls as exp(-0.4 t) and the fans stop at 0.001. From 3.8 that is a factor of
    // 3800, so ln(3800) / 0.4 is about 20.6 s. The tolerance allows three frames.
    EXPECT_NEAR(frames / 60.0, std::log(3800.0) / 0.4, 0.05);
    const Matrix stopped = Frame(50)->TransformationMatrix;
    Run(10);
    EXPECT_TRUE(SameBits(Frame(50)->TransformationMatrix, stopped)) << "a stopped fan stays where it is";
}

TEST_F(PartMotions, FansTurnAboutTheirOwnAxes) {
    struct Case {
        int duct, fan;
        char axis;
        float sign;
    };
    // Fans 88 and 72 turn about z in opposite directions, fans 50 and 55 about y in the same
    // direction.
    for (const Case& c : {Case{92, 88, 'z', -1}, Case{76, 72, 'z', 1}, Case{42, 50, 'y', 1}, Case{59, 55, 'y', 1}}) {
        m_system = std::make_unique<CAnimationSystem>();
        const Matrix before = Frame(c.fan)->TransformationMatrix;
        m_system->ClickPart(c.duct);
        Run(1);
        const float angle = c.sign * 0.6f * std::exp(-0.4f / 60);
        // The turn is applied to the fan's current transform, not to its rest transform, so
        // successive frames add up.
        const Matrix turn = c.axis == 'z' ? platform::MatrixRotationZ(angle) : platform::MatrixRotationY(angle);
        ExpectNear(Frame(c.fan)->TransformationMatrix, turn * before, "fan");
    }
}

// The tilt is a fraction of the full nacelle angle: 0.5 gives 0.3455752 radians. The frames are
// posed at once, with no update, and the group's own state and angle stay as they were.
TEST_F(PartMotions, NacelleTiltPosesWithoutTouchingTheGroup) {
    m_system->SetNacelleTilt(0.5f);
    for (int number : {53, 69, 36, 85})
        ExpectNear(Frame(number)->TransformationMatrix,
                   platform::MatrixRotationX(0.5f * 0.6911504f) * Frame(number)->RestMatrix, "tilt");
    EXPECT_EQ(m_system->m_nNacelleState, PART_RETRACTED);
    EXPECT_EQ(m_system->m_fNacelleAngle, 0.0f);
}

TEST_F(PartMotions, PrepareForFlightPutsGroupCAndNacellesOutAndTheRestIn) {
    constexpr int R = PART_RETRACTED, G = PART_EXTENDING, X = PART_EXTENDED, T = PART_RETRACTING;
    struct Case {
        Groups before, after;
        bool activator;
    };
    // In the second row the wings and the open door start in, the opening door reverses, group C
    // turns back out and the nacelles stay out. The activator sounds only if some group changed.
    const Case cases[] = {
        {{R, R, R, R, R}, {R, G, G, R, R}, true},
        {{X, T, X, X, G}, {T, G, X, T, T}, true},
        {{T, G, X, T, R}, {T, G, X, T, R}, false},  // already on their way: nothing changes
    };
    for (const Case& c : cases) {
        StartWith(c.before);
        g_pSoundEffects->Stop(SoundId::Activator);
        m_system->PrepareForFlight();
        ExpectGroups(c.after, "PrepareForFlight");
        EXPECT_EQ(Playing(SoundId::Activator), c.activator);
    }
}

TEST_F(PartMotions, ADoubleClickWhileFlyingIsNeitherPickedNorConsumed) {
    g_nFlightPhase = PHASE_FLYING;
    g_nClickState = 2;
    Run(1);
    // The click state still being 2 after the update shows that the double click was not taken.
    EXPECT_EQ(g_nClickState, 2);
}

TEST_F(PartMotions, APoseShowsOnlyTheLastOfTheBonesSharingFrame50) {
    FillBoneTable();
    CPose pose;
    // These bones share frame 50 with bone 14. Their first angles, 0.9 to 1.3, must leave no
    // trace: the last bone replaces the rotation instead of adding to it.
    for (int b = 9; b < 14; ++b) pose.m_afAngles[3 * b] = 0.1f * float(b);
    pose.m_afAngles[3 * 14 + 1] = -0.7f;  // yaw of bone 14
    pose.m_afAngles[3 * 1 + 2] = 0.4f;    // roll of the left door
    ApplyPose(*g_pCarModel, pose);
    ExpectNear(Frame(50)->TransformationMatrix, platform::MatrixRotationY(-0.7f) * Frame(50)->RestMatrix, "frame 50");
    ExpectNear(Frame(3)->TransformationMatrix, platform::MatrixRotationZ(0.4f) * Frame(3)->RestMatrix, "door");
    EXPECT_TRUE(SameBits(Frame(35)->TransformationMatrix, Frame(35)->RestMatrix));
}

}  // namespace
