// The frame test: at most 60 frames a second, each with the real time step up to 0.1 s.
#include <gtest/gtest.h>

#include "app/frame_step.h"
#include "app/window_procedures.h"
#include "flight/idle_car.h"
#include "shared/car_state.h"
#include "shared/widget_state.h"
#include "platform/framework.h"
#include "shared/shell_state.h"
#include "widgets/controls.h"

namespace {

double g_now = 0;
double FakeClock() { return g_now; }

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 100.0;
        platform::framework::SetClock(FakeClock);
        ResetFrameClock();
        g_nClickState = 0;
        g_fClickTimer = 0;
    }
    // Advances the fake clock in small steps and counts the frames that run.
    int FramesOver(double seconds, double step) {
        int frames = 0;
        for (double t = 0; t < seconds - 1e-9; t += step) {
            g_now += step;
            frames += BeginFrame();
        }
        return frames;
    }
};

TEST_F(FrameClockTest, RunsAtMostSixtyFramesPerSecond) {
    EXPECT_FALSE(BeginFrame());  // the first test only starts the clock
    EXPECT_EQ(FramesOver(1.0, 0.001), 58);  // each frame needs a full 1/60 s gathered first
    EXPECT_NEAR(g_fElapsed, 0.017, 0.0011);
}

TEST_F(FrameClockTest, AClockStartedBeforeStartUpsWorkHasTheFirstFrameDueWhenTheWorkEnds) {
    StartFrameClock();
    g_now += 0.2;  // the models load
    EXPECT_TRUE(BeginFrame());
    StartFrameClock();  // a started clock keeps going
    g_now += 0.01;
    EXPECT_FALSE(BeginFrame());
}

TEST_F(FrameClockTest, NoFrameBeforeAFrameTimeHasGathered) {
    BeginFrame();
    g_now += 0.016;
    EXPECT_FALSE(BeginFrame());
    EXPECT_NEAR(SecondsUntilNextFrame(), 1.0 / 60 - 0.016, 1e-5);
    g_now += 0.001;
    EXPECT_TRUE(BeginFrame());
    EXPECT_FLOAT_EQ(g_fTime, 0.017f);  // the framework time counts from its start
}

TEST_F(FrameClockTest, AStallMovesTheWorldByATenthOfASecond) {
    BeginFrame();
    g_now += 2.0;
    ASSERT_TRUE(BeginFrame());
    EXPECT_FLOAT_EQ(g_fElapsed, 0.1f);
    g_now += 0.05;
    ASSERT_TRUE(BeginFrame());
    EXPECT_NEAR(g_fElapsed, 0.05, 1e-6);
}

// Quiet frames, each noted as it ends, until the loop rests; returns how many ran.
int RestingAfterQuietFrames(double step) {
    int frames = 0;
    for (double t = 0; t < 0.6; t += step) {
        g_now += step;
        if (!BeginFrame()) continue;
        ++frames;
        NoteFrameQuiet(true);
    }
    return frames;
}

TEST_F(FrameClockTest, HalfASecondOfQuietFramesRestsTheLoopAtTenFramesASecondUntilAMessage) {
    BeginFrame();
    EXPECT_GE(RestingAfterQuietFrames(0.001), 30) << "the full rate while the quiet is young";
    // Resting frames still take the whole real time since the last: the world keeps its pace.
    EXPECT_EQ(FramesOver(1.0, 0.001), 10);
    EXPECT_NEAR(g_fElapsed, 0.1, 0.0011);
    // A message: the next frame comes a sixtieth of a second after the last.
    WakeFrames();
    EXPECT_LT(SecondsUntilNextFrame(), 0.02);
    EXPECT_NEAR(FramesOver(1.0, 0.001), 58, 1);

    // A frame that changed something does the same.
    RestingAfterQuietFrames(0.001);
    ASSERT_GT(SecondsUntilNextFrame(), 0.05);
    g_now += 0.1;
    ASSERT_TRUE(BeginFrame());
    NoteFrameQuiet(false);
    EXPECT_LT(SecondsUntilNextFrame(), 0.02);
}

// Whatever may change the picture with no message to start it keeps the full rate,
// though no frame draws anything.
TEST_F(FrameClockTest, TheLoopRestsOnlyWhileNothingCanChangeByItself) {
    struct Case {
        const char* what;
        int* flag;
        int value;
    };
    int none = 0;
    const Case cases[] = {
        {"nothing", &none, 1},
        {"the fade-in", &g_bFadeIn, 1},
        {"the turntable", &g_bAutoSpin, 1},
        {"a flight", &g_nAppMode, MODE_FLIGHT},
        {"the engine", &g_bEngineOn, 1},
        {"a trackball drag", &g_bTrackballDrag, 1},
        {"a middle drag", &g_bMiddleDrag, 1},
        {"a panel drag", &g_bPanelDrag, 1},
        {"a slider drag", &g_bSliderDrag, 1},
        {"a first click", &g_nClickState, 1},
        {"a trackball reset", &g_bResetTrackball, 1},
    };
    g_bFadeIn = g_bAutoSpin = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFrameClock();
        const int was = *c.flag;
        *c.flag = c.value;
        // 0.9 s: resting from 0.6 s on when nothing can change; a first click can no
        // longer become a double click after 0.4 s, too late to rest yet.
        for (int frame = 0; frame < 45; ++frame) {
            g_now += 0.02;
            FrameStep();
        }
        *c.flag = was;
        // The time the last frame advanced the world: a resting frame's or a full-rate one's.
        EXPECT_NEAR(g_fElapsed, c.flag == &none ? 0.1 : 0.02, 0.005);
    }
    g_bFadeIn = g_bAutoSpin = 1;
}

// A page's cloud strips slide by themselves, slowly: the panel's pictures of them alone
// let the loop rest (its resting frames still move them), any other picture does not.
TEST_F(FrameClockTest, OnlyTheStripsPicturesLetTheLoopRest) {
    struct Case {
        const char* what;
        int page;
        bool panel, car, spinning, quiet;
    };
    const Case cases[] = {
        {"nothing drawn", widgets::PAGE_DASHBOARD, false, false, false, true},
        {"a cloud page's strips", 2, true, false, false, true},
        {"a dashboard picture", widgets::PAGE_DASHBOARD, true, false, false, false},
        {"a car picture", 2, false, true, false, false},
        {"a cloud page while the turntable turns", 2, true, false, true, false},
    };
    const int page = g_nPanelPage, spinning = g_bAutoSpin, fading = g_bFadeIn;
    g_bFadeIn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_nPanelPage = c.page;
        g_bAutoSpin = c.spinning;
        EXPECT_EQ(FrameIsQuiet(c.panel, c.car), c.quiet);
    }
    g_nPanelPage = page;
    g_bAutoSpin = spinning;
    g_bFadeIn = fading;
}

TEST_F(FrameClockTest, DoubleClickNeedsTheSecondPressWithinFourTenths) {
    struct Case {
        double gap;
        int state;
    };
    for (Case c : {Case{0.2, 2}, Case{0.35, 2}, Case{0.5, 1}, Case{1.0, 1}}) {
        SCOPED_TRACE(c.gap);
        g_nClickState = 0;
        BeginFrame();
        OnCarLeftButtonDown();
        FramesOver(c.gap, 0.01);
        OnCarLeftButtonDown();
        EXPECT_EQ(g_nClickState, c.state);
    }
}

}  // namespace
