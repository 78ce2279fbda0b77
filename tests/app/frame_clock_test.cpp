// The frame test: at most 60 frames a second, each with the real time step up to 0.1 s.
#include <gtest/gtest.h>

#include "app/frame_step.h"
#include "app/window_procedures.h"
#include "platform/framework.h"
#include "shared/shell_state.h"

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
