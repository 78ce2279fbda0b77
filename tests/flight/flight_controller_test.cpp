// The flight on the committed car, steered through the real cursor of the test display,
// with the real sounds playing into OpenAL's wave writer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <thread>

#include "animation/animation_system.h"
#include "flight/flight_controller.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "platform/x11/sdl_video.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"
#include "cursor.h"
#include "sound_capture.h"

namespace {

using platform::Vector3;

// The warp the controller asked for may still be on its way to the server.
platform::Point SettledCursor(platform::Point before) {
    platform::Point p = platform::GetCursorPosition();
    // Polls for up to 200 waits of a millisecond and stops at the first change on either axis. If
    // nothing changes, the old position is returned and the caller's comparison fails.
    for (int i = 0; i < 200 && p.x == before.x && p.y == before.y; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p = platform::GetCursorPosition();
    }
    return p;
}

struct WrapCase {
    platform::Point cursor;
    platform::Point after;
    float lastX, lastY;
};

class Flight : public ::testing::Test {
protected:
    void ExpectWraps(std::initializer_list<WrapCase> cases);
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::StartVideo());
        sound_test::UseWaveOutput();
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        g_pCarModel = std::make_unique<models::CModel>();
        ASSERT_TRUE(platform::Succeeded(g_pCarModel->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X")));
        const sound_test::ScopedWorkingFolder assets(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");
        g_pSoundEffects = std::make_unique<CSoundEffects>(nullptr);
    }
    static void TearDownTestSuite() {
        g_pSoundEffects.reset();
        g_pAnimationSystem.reset();
        g_pCarModel.reset();
    }
    void SetUp() override {
        ASSERT_NE(g_pCarModel, nullptr);
        g_pAnimationSystem = std::make_unique<CAnimationSystem>();
        ResetShellState();
        ResetCarState();
        ResetCamera();
        SetScreenMetrics(1024, 768);
        g_mWorld = platform::MatrixIdentity();
        AimCamera();
        for (int id = 0; id < SOUND_COUNT; ++id) g_pSoundEffects->Stop(SoundId(id));
        MoveCursor(512, 384);
        ResetFlightState({512, 384});
        m_flight = std::make_unique<CFlightController>();
    }
    // Flying in the given state at a position, as if the start sequence had run.
    void Fly(int state, Vector3 position, float speed) {
        g_nFlightPhase = PHASE_FLYING;
        m_flight->m_nState = state;
        m_flight->m_bStartSound = m_flight->m_bEngineRunning = 1;
        g_vCarPosition = position;
        g_fCarSpeed = speed;
        g_fAltitude = position.y - 3.6f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_flight->Update(m_dt, Input());
            m_time += m_dt;
        }
    }

    // The frame's input as the frame step samples it.
    FrameInput Input() const { return {platform::GetCursorPosition(), m_time}; }

    std::unique_ptr<CFlightController> m_flight;
    float m_dt = 1.0f / 60;
    float m_time = 0.0f;
};

TEST_F(Flight, TheStartSequenceSoundsAt2And3Point4SecondsAndReachesTheGround03Later) {
    m_dt = 0.01f;
    g_nFlightPhase = PHASE_START;
    double startAt = 0, loopAt = 0, groundAt = 0, lampAt = 0;
    // Zero stands for "not yet" in the four times, which works because the first frame is already
    // at 0.01. The limit of 500 frames ends the loop after 5 simulated seconds if the ground is
    // not reached.
    for (int frame = 1; frame <= 500 && !groundAt; ++frame) {
        if (m_flight->Update(m_dt, Input())) {
            EXPECT_EQ(lampAt, 0) << "the lamp lights once";
            lampAt = frame * 0.01;
        }
        const double t = frame * 0.01;
        if (!startAt && m_flight->m_bStartSound) {
            startAt = t;
            EXPECT_TRUE(g_pSoundEffects->IsPlaying(SoundId::EngineStart));
        }
        if (!loopAt && m_flight->m_bEngineRunning) {
            loopAt = t;
            EXPECT_TRUE(g_pSoundEffects->IsPlaying(SoundId::EngineLoop));
            EXPECT_EQ(g_bEngineOn, 1);
        }
        if (g_nFlightPhase == PHASE_FLYING) groundAt = t;
    }
    // The tolerance is one frame of 0.01 s plus a little for rounding.
    EXPECT_NEAR(startAt, 2.0, 0.011);
    EXPECT_NEAR(loopAt, 3.4, 0.011);
    EXPECT_NEAR(groundAt, 3.7, 0.011);
    EXPECT_EQ(lampAt, groundAt);
    EXPECT_EQ(m_flight->m_nState, STATE_GROUND);
    // Group C and the nacelles came out, and the car settled on the pad.
    EXPECT_EQ(g_pAnimationSystem->m_nGroupCState, PART_EXTENDING);
    EXPECT_EQ(g_pAnimationSystem->m_nNacelleState, PART_EXTENDING);
    EXPECT_NEAR(g_vCarPosition.y, 3.6, 0.01);
}

TEST_F(Flight, OnTheGroundTheSpeedStaysWithinMinusOneAnd1Point6AndBrakingRollsBack) {
    Fly(STATE_GROUND, {0, 3.6f, 60}, 0);
    g_bKeyAccelerate = 1;
    Frames(60);
    EXPECT_FLOAT_EQ(g_fCarSpeed, 1.6f);
    g_bKeyAccelerate = 0;
    g_bKeyBrake = 1;
    // Taken while still rolling forwards at 1.6, so the car has to roll back past this point, not
    // just slow down, to pass.
    const float z = g_vCarPosition.z;
    Frames(60);
    EXPECT_FLOAT_EQ(g_fCarSpeed, -1.0f);
    EXPECT_LT(g_vCarPosition.z, z) << "rolling backwards";
    EXPECT_EQ(m_flight->m_nState, STATE_GROUND);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, 3.6f);
}

TEST_F(Flight, HoldingUpLiftsOffAfterAbout03Seconds) {
    Fly(STATE_GROUND, {0, 3.6f, 30}, 0);
    g_bKeyUp = 1;
    int frames = 0;
    // The expected 0.31 s is about 18.6 frames, so with two frames of tolerance 17 to 20 pass. The
    // limit of 120 keeps a car that stays down from looping forever.
    while (m_flight->m_nState == STATE_GROUND && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(m_flight->m_nState, STATE_SLOW);
    // The lift input tends to -k; it passes -0.4 after -ln(1 - 0.4 / 1.5) s.
    EXPECT_NEAR(frames / 60.0, -std::log(1 - 0.4 / 1.5), 2.0 / 60);
}

TEST_F(Flight, TwentyNineAcceleratingFramesTakeSlowFlightFrom1Point6ToTheFastStep) {
    Fly(STATE_SLOW, {0, 200, 30}, 1.6f);
    g_bKeyAccelerate = 1;
    // Each frame adds 0.12: 28 frames give 4.96, just short of 5, and the 29th gives 5.08.
    Frames(28);
    EXPECT_LT(g_fCarSpeed, 5.0f);
    Frames(1);
    EXPECT_GE(g_fCarSpeed, 5.0f);
    EXPECT_NEAR(g_fCarSpeed, 1.6f + 29 * 0.12f, 1e-4);
    // The speed is past 5 but the state follows only in the next frame.
    EXPECT_EQ(m_flight->m_nState, STATE_SLOW);
    Frames(1);
    EXPECT_EQ(m_flight->m_nState, STATE_FAST);
}

TEST_F(Flight, FastFlightTopsOutAt40AndBrakingBelow5ReturnsToSlowFlight) {
    Fly(STATE_FAST, {0, 200, 30}, 30);
    g_bKeyAccelerate = 1;
    Frames(120);
    EXPECT_FLOAT_EQ(g_fCarSpeed, 40.0f);
    g_bKeyAccelerate = 0;
    // From 5.05 one braking frame is enough to pass 5. Here the state changes in that same frame,
    // unlike on the way up.
    Fly(STATE_FAST, {0, 200, 30}, 5.05f);
    g_bKeyBrake = 1;
    Frames(1);
    EXPECT_LT(g_fCarSpeed, 5.0f);
    EXPECT_EQ(m_flight->m_nState, STATE_SLOW);
}

// One frame of slow flight with the cursor at each place: where the cursor is after it,
// and the last place the steering keeps.
void Flight::ExpectWraps(std::initializer_list<WrapCase> cases) {
    for (const WrapCase& c : cases) {
        Fly(STATE_SLOW, {0, 200, 30}, 1);
        MoveCursor(c.cursor.x, c.cursor.y);
        Frames(1);
        const bool moves = c.after.x != c.cursor.x || c.after.y != c.cursor.y;
        const platform::Point now = moves ? SettledCursor(c.cursor) : platform::GetCursorPosition();
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        EXPECT_EQ(now.x, c.after.x);
        EXPECT_EQ(now.y, c.after.y);
        EXPECT_EQ(g_fLastCursorX, c.lastX);
        EXPECT_EQ(g_fLastCursorY, c.lastY);
    }
}

TEST_F(Flight, TheCursorWrapsAtEveryEdgeOfTheScreen) {
    ExpectWraps({
        {{0, 300}, {1022, 300}, 1024, 300},
        {{1023, 300}, {2, 300}, 0, 300},  // the pointer's last column
        {{1022, 300}, {1022, 300}, 1022, 300},
        {{500, 0}, {500, 766}, 500, 768},
        {{500, 765}, {500, 2}, 500, 0},
        {{500, 764}, {500, 764}, 500, 764},
    });
}

// Two monitors inside the test's screen, L-shaped: the primary 600 × 768 on the left and
// a 424 × 500 one on its right, so that the cursor can reach every edge and the dead corner.
const Monitors L_SHAPE{{{0, 0, 600, 768}, {0, 0, 600, 768}, 1.0f, true},
                       {{600, 0, 1024, 500}, {600, 0, 1024, 500}, 1.0f, false}};

TEST_F(Flight, OverSeveralMonitorsTheCursorWrapsAtTheDesktopsOuterEdgesOnly) {
    SetMonitors(L_SHAPE);
    AimCamera();
    ExpectWraps({
        {{599, 300}, {599, 300}, 599, 300},  // where the monitors meet
        {{600, 300}, {600, 300}, 600, 300},
        {{0, 300}, {1022, 300}, 1024, 300},  // the row runs over both monitors
        {{0, 600}, {598, 600}, 600, 600},    // below the right monitor it ends at the primary
        {{599, 600}, {2, 600}, 0, 600},
        {{1023, 300}, {2, 300}, 0, 300},
        {{800, 0}, {800, 498}, 800, 500},
        {{800, 497}, {800, 2}, 800, 0},  // the right monitor's foot
        {{300, 765}, {300, 2}, 300, 0},
    });
}

// The car crosses the edge two monitors share at full speed, but brakes at an outer edge;
// on the ground, it stands on the ground of the monitor it is over.
TEST_F(Flight, OverSeveralMonitorsTheEdgeBrakeActsAtOuterEdgesAndEachMonitorHasItsGround) {
    SetMonitors(L_SHAPE);
    AimCamera();
    struct Case {
        float fromX, toX, screenY;
        bool brakes;
    };
    const Case cases[] = {
        {570, 590, 300, false},  // towards the shared edge
        {990, 1010, 300, true},  // the right monitor's outer edge
        {570, 590, 700, true},   // below the right monitor the primary's edge is outer
        {30, 10, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromX << " -> " << c.toX << " at " << c.screenY);
        Fly(STATE_GROUND, ScreenPointAtDepth(c.fromX, c.screenY, 30), 1);
        m_flight->m_fGround = GroundLift(MonitorUnderCar(g_vCarPosition));
        g_fLastCarScreenX = c.fromX;
        g_bEdgeBrakeSeen = 1;
        g_vCarPosition = ScreenPointAtDepth(c.toX, c.screenY, 30);
        g_fLastCarZ = g_vCarPosition.z;
        g_fCarSpeed = 1;
        g_bKeyAccelerate = 1;
        Frames(1);
        g_bKeyAccelerate = 0;
        if (c.brakes)
            EXPECT_LT(g_fCarSpeed, 1);
        else
            EXPECT_FLOAT_EQ(g_fCarSpeed, 1.12f);
    }
    // The right monitor's foot is 268 pixels above the primary's: its ground lies higher,
    // and a car standing on the ground that crosses onto it steps up by as much.
    const float lift = GroundLift(L_SHAPE[1]);
    EXPECT_GT(lift, 0);
    EXPECT_EQ(GroundLift(L_SHAPE[0]), 0);
    Fly(STATE_GROUND, ScreenPointAtDepth(590, 480, 3), 0);
    g_vCarPosition.y = 3.6f;
    m_flight->m_fGround = 0;
    g_vCarPosition = ScreenPointAtDepth(610, ProjectToScreen(g_vCarPosition).y, g_vCarPosition.z);
    const float before = g_vCarPosition.y;
    Frames(1);
    EXPECT_NEAR(g_vCarPosition.y, before + lift, 1e-3);
    EXPECT_NEAR(ProjectToScreen({0, lift, 0}).y - ProjectToScreen({0, 0, 0}).y, 500 - 768, 0.1);
    // Its pad stands on that ground, in its middle.
    const Vector3 pad = PadOf(L_SHAPE[1], g_vPadPos);
    EXPECT_FLOAT_EQ(pad.y, g_vPadPos.y + lift);
    EXPECT_NEAR(ProjectToScreen(pad).x, 812, 1e-2);
}

TEST_F(Flight, ACarLeavingTheScreenReentersOnceFromAboveTheViewer) {
    Fly(STATE_FAST, {-400, 200, 30}, 10);  // far off the left edge
    ASSERT_LT(ProjectToScreen(g_vCarPosition).x, -100);
    Frames(1);
    EXPECT_EQ(g_bOnScreen, 0);
    // The division is between integers: 256 / 30 gives 8, so the entry lies 53 above the eye.
    const Vector3 entry = g_vEye + Vector3{0, (1024 - 768) / 30 + 45, 0};
    EXPECT_NEAR(g_vCarPosition.x, entry.x, 1e-3);
    EXPECT_NEAR(g_vCarPosition.y, entry.y, 1e-3);
    EXPECT_GT(g_vCarPosition.z, entry.z) << "flying into the screen";
    // Above the top edge, it is not moved back again until it has been seen.
    for (int i = 0; i < 5; ++i) {
        const Vector3 before = g_vCarPosition;
        Frames(1);
        // Confirms that the car was still above the top edge before this frame; a second re-entry
        // would put z back near the eye instead of letting it grow.
        ASSERT_LT(ProjectToScreen(before).y, 0);
        EXPECT_NEAR(g_vCarPosition.x, before.x, 1e-3);
        EXPECT_GT(g_vCarPosition.z, before.z);
        EXPECT_EQ(g_bOnScreen, 0);
    }
}

TEST_F(Flight, TheKey2WhileFlyingRunsOneStartFrameAndGoesOnOnTheGround) {
    m_dt = 0.01f;
    g_nFlightPhase = PHASE_START;
    // 400 frames of 0.01 s are 4 s, past the 3.7 s the start sequence needs.
    Frames(400);
    ASSERT_EQ(m_flight->m_nState, STATE_GROUND);
    Fly(STATE_SLOW, {0, 120, 30}, 2);
    g_nFlightPhase = PHASE_START;  // what start flight sets
    Frames(1);
    EXPECT_EQ(g_nFlightPhase, PHASE_FLYING);
    EXPECT_EQ(m_flight->m_nState, STATE_GROUND);
    const float height = g_vCarPosition.y;
    // The ground state does not pull the car down to the pad: it stays near 120 and holds that
    // height in the next frame.
    EXPECT_GT(height, 100);
    Frames(1);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, height);
    EXPECT_NEAR(g_fAltitude, height - 3.6f, 1e-4);
}

TEST_F(Flight, SlowFlightWaitsWhileTheUndersideIsMoreThan180PixelsLeftOfTheScreen) {
    struct Case {
        float x;
        bool moves;
    };
    for (const Case& c : {Case{-300, false}, Case{0, true}}) {
        Fly(STATE_SLOW, {c.x, 200, 30}, 3);
        const Vector3 before = g_vCarPosition;
        Frames(1);
        // Forward flight shows up in z, so an unchanged z means the car waited.
        const bool moved = std::fabs(g_vCarPosition.z - before.z) > 1e-4f;
        EXPECT_EQ(moved, c.moves) << c.x;
    }
}

TEST_F(Flight, SlowFlightSinksOntoTheGroundThroughTouchdown) {
    Fly(STATE_SLOW, {0, 12, 30}, 1);
    g_bKeyDown = 1;
    int frames = 0;
    bool touchedDown = false;
    while (m_flight->m_nState != STATE_GROUND && frames < 1200) {
        Frames(1);
        // Touchdown is a passing state, so it is latched here; by the end of the loop the car is
        // already on the ground.
        touchedDown = touchedDown || m_flight->m_nState == STATE_TOUCHDOWN;
        ++frames;
    }
    EXPECT_TRUE(touchedDown);
    EXPECT_EQ(m_flight->m_nState, STATE_GROUND);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, 3.6f);
}

TEST_F(Flight, ResetReturnsToTheStartOfTheSequence) {
    Fly(STATE_FAST, {0, 200, 30}, 20);
    // Lift and yaw get non-zero values first, so that the checks below can tell a reset from
    // fields that were zero anyway.
    m_flight->m_fLiftIn = -2;
    m_flight->m_mYaw = platform::MatrixRotationY(1);
    m_flight->Reset();
    EXPECT_EQ(g_nFlightPhase, PHASE_START);
    EXPECT_EQ(m_flight->m_nState, STATE_START);
    EXPECT_EQ(g_fCarSpeed, 0);
    EXPECT_EQ(m_flight->m_fLiftIn, 0);
    EXPECT_EQ(m_flight->m_bEngineRunning, 0);
    // This element is minus the sine of the yaw angle, about -0.84 after the rotation by 1 above,
    // and zero in an identity matrix.
    EXPECT_EQ(m_flight->m_mYaw.m[0][2], 0);
}

}  // namespace
