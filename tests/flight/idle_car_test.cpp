// The parked car: fade-in, the trackball and its inertia, and the middle-button move,
// driven through the real cursor of the test display.
#include <gtest/gtest.h>

#include <cmath>

#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "platform/x11/sdl_video.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"
#include "cursor.h"
// After GoogleTest and our headers: Xlib's macros (None, Bool) clash with their names.
#include <X11/Xlib.h>

namespace {

using platform::Matrix;
using platform::Vector3;

TEST(FadeIn, ThePanelIsOpaqueInFrame22AndTheCarInFrame32) {
    ResetIdleCar();
    g_fCarWindowAlpha = g_fPanelWindowAlpha = 1.0f;
    int panelFrame = 0, carFrame = 0;
    for (int frame = 1; frame <= 40 && g_bFadeIn; ++frame) {
        FadeIn();
        if (!panelFrame && g_fPanelWindowAlpha == 255) panelFrame = frame;
        if (!carFrame && g_fCarWindowAlpha == 255) carFrame = frame;
    }
    EXPECT_EQ(panelFrame, 22);
    EXPECT_EQ(carFrame, 32);
    EXPECT_EQ(g_bFadeIn, 0);
}

TEST(ScreenToBall, InsideTheBallPointsLiftOffTheScreenAndOutsideTheyLieOnTheRim) {
    SetScreenMetrics(1024, 768);
    g_vCarScreen = {512, 384, 0};
    ResetTrackball();
    const Vector3 centre = ScreenToBall(512, 384);
    EXPECT_FLOAT_EQ(centre.z, 1);
    const Vector3 inside = ScreenToBall(512 - 0.85f * 512 * 0.6f, 384);
    EXPECT_NEAR(inside.x, 0.6, 1e-5);  // x is mirrored: left of the car is positive
    EXPECT_NEAR(inside.z, 0.8, 1e-5);
    const Vector3 outside = ScreenToBall(512, 384 + 0.85f * 384 * 3);
    EXPECT_NEAR(outside.y, 1, 1e-6);
    EXPECT_EQ(outside.z, 0);
}

class TrackballTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::StartVideo());
        platform::WindowClass windowClass{"Tarsel", nullptr, false, false};
        s_window = platform::CreatePopupWindow(windowClass, "Tarsel", 0, 0, 64, 64);
        ASSERT_NE(s_window, nullptr);
    }
    void SetUp() override {
        ResetShellState();
        ResetWidgetState();
        ResetCarState();
        ResetIdleCar();
        SetScreenMetrics(1024, 768);
        AimCamera();
        g_vCarScreen = {512, 384, 0};
        R = Matrix{};
        MoveCursor(512, 384);
    }
    void Press(platform::MessageType type) {
        platform::Message message;
        message.type = type;
        TrackballMessage(*s_window, message);
    }
    void Frame() {
        const FrameInput input{platform::GetCursorPosition()};
        TrackballDragUpdate(input);
        UpdateIdleCar(R, 1.0f / 60, input);
    }
    // The angle between the car's forward axis in two local matrices.
    static float ForwardAngle(const Matrix& a, const Matrix& b) {
        const Vector3 fa{a.m[2][0], a.m[2][1], a.m[2][2]}, fb{b.m[2][0], b.m[2][1], b.m[2][2]};
        return std::acos(std::fmin(1.0f, platform::Dot(platform::Normalize(fa), platform::Normalize(fb))));
    }
    static inline platform::Window* s_window = nullptr;
    Matrix R;
};

TEST_F(TrackballTest, ADragThatStopsBeforeReleaseLeavesTheCarStill) {
    Press(platform::MessageType::LeftButtonDown);
    for (int x = 520; x <= 600; x += 20) {
        MoveCursor(x, 384);
        Frame();
    }
    EXPECT_EQ(g_bAutoSpin, 0);
    EXPECT_GT(ForwardAngle(R, Matrix{}), 0.1f);
    Frame();  // the mouse rests: this frame's rotation is none
    Press(platform::MessageType::LeftButtonUp);
    const Matrix released = R;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(ForwardAngle(R, released), 1e-3f);
}

// A drag ends on its release and on the loss of the pointer grab alike.
class TrackballEndTest : public TrackballTest, public ::testing::WithParamInterface<platform::MessageType> {};

TEST_P(TrackballEndTest, ADragEndedWhileMovingKeepsTurningAndSlowsWhateverThePointerDoes) {
    Press(platform::MessageType::LeftButtonDown);
    for (int x = 520; x <= 600; x += 20) {
        MoveCursor(x, 384);
        Frame();
    }
    Press(GetParam());
    EXPECT_EQ(g_bTrackballDrag, 0);
    Matrix previous = R;
    float lastStep = 1;
    for (int i = 0; i < 20; ++i) {
        MoveCursor(600 + (i % 2) * 200, 384 - i * 10);  // moves without a button turn nothing
        Frame();
        const float step = ForwardAngle(R, previous);
        EXPECT_GT(step, 0) << i;
        EXPECT_LT(step, lastStep) << i;
        lastStep = step;
        previous = R;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, TrackballEndTest,
                         ::testing::Values(platform::MessageType::LeftButtonUp, platform::MessageType::CaptureLost));

// The panel holds the grab while its slider is dragged; the car popup's own messages (its
// sound timer's ticks, a click that reached it) must leave that grab alone.
TEST_F(TrackballTest, ASliderDragKeepsTheTrackballOutAndThePanelsGrabOn) {
    platform::Window* panel = platform::CreatePopupWindow({"Kivo", nullptr, false, false}, "Kivo", 0, 0, 64, 64);
    ASSERT_NE(panel, nullptr);
    platform::PlaceWindow(*panel, platform::ZOrder::Top, 0, 0, 64, 64);  // only a shown window grabs
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const auto pointerFree = [other] {
        const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                        GrabModeAsync, 0, 0, CurrentTime);
        XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        return result == GrabSuccess;
    };
    platform::CaptureMouse(*panel);
    ASSERT_FALSE(pointerFree());
    g_bSliderDrag = 1;
    for (auto type : {platform::MessageType::Timer, platform::MessageType::LeftButtonDown,
                      platform::MessageType::LeftButtonUp, platform::MessageType::MiddleButtonUp}) {
        Press(type);
        EXPECT_EQ(g_bTrackballDrag, 0);
        EXPECT_FALSE(pointerFree()) << "the car popup let go of the panel's grab";
    }
    platform::ReleaseMouse(*panel);
    XCloseDisplay(other);
}

TEST_F(TrackballTest, TheMiddleButtonFollowsTheCursorAfterItsFirstFrame) {
    g_bMiddleDrag = 1;
    MoveCursor(300, 200);
    Frame();
    EXPECT_FLOAT_EQ(g_vCarPosition.x, 0);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, 20);
    MoveCursor(320, 190);
    Frame();
    // 20 pixels of a 512-pixel half width, at the car's distance from the eye over the near plane.
    const float d = 3 - g_vEye.z;
    EXPECT_NEAR(g_vCarPosition.x, 20.0f / 512 * d / 3, 1e-3);
    EXPECT_NEAR(g_vCarPosition.y, 20 + 10.0f / 512 * d / 3, 1e-3);
    g_bMiddleDrag = 0;
    const Vector3 dropped = g_vCarPosition;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NEAR(g_vCarPosition.x, dropped.x, 1e-4);  // it stays where it was let go
    EXPECT_NEAR(g_vCarPosition.y, dropped.y, 1e-4);
}

// Grabbed well right of its middle and pulled to the screen's left edge, the car stops
// with its middle on the edge instead of leaving the screen.
TEST_F(TrackballTest, TheMiddleButtonKeepsTheCarOnTheScreen) {
    const Vector3 start = ProjectToScreen(g_vCarPosition);
    g_bMiddleDrag = 1;
    MoveCursor(int(start.x) + 150, int(start.y));
    Frame();
    MoveCursor(0, int(start.y));
    Frame();
    EXPECT_NEAR(ProjectToScreen(g_vCarPosition).x, 0, 1);
    EXPECT_NEAR(ProjectToScreen(g_vCarTarget).x, 0, 1) << "it would glide off to its target";
    g_bMiddleDrag = 0;
}

}  // namespace
