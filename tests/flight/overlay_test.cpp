// The virtual full-screen camera on two screen sizes, the car scale and the panel's z-order.
#include <gtest/gtest.h>

#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

namespace {

struct Screen {
    int width, height;
    float eyeZ;
};

class OverlayTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        ResetCamera();
        ResetCarState();
        ResetOverlay();
        SetScreenMetrics(GetParam().width, GetParam().height);
        AimCamera();
    }
};

TEST_P(OverlayTest, EyeScalesWithTheScreenWidth) {
    EXPECT_FLOAT_EQ(g_vEye.z, GetParam().eyeZ);
    EXPECT_FLOAT_EQ(g_fCarHalfExtent, 384.0f / GetParam().width);
}

TEST_P(OverlayTest, TheWorldOriginSitsJustAboveTheBottomEdge) {
    const platform::Vector3 origin = ProjectToScreen({0, 0, 0});
    EXPECT_GT(origin.y, GetParam().height - 30);
    EXPECT_LT(origin.y, GetParam().height - 27);
    EXPECT_NEAR(origin.x, GetParam().width / 2.0, 1e-3);
}

TEST_P(OverlayTest, LargerEyeDistanceMakesTheCarSmallerAndKeepsItsPlace) {
    g_vCarPosition = {10, 20, 3};
    g_vCarTarget = {4, 8, 3};
    SetCarScale(CAR_SCALE_SMALLER);
    EXPECT_FLOAT_EQ(g_vEye.z, -37.5f * GetParam().width / 256.0f);
    EXPECT_FLOAT_EQ(g_vCarPosition.x, 15);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, 30);
    EXPECT_FLOAT_EQ(g_vCarPosition.z, 3);
    EXPECT_FLOAT_EQ(g_vCarTarget.y, 12);
    SetCarScale(CAR_SCALE_LARGER);
    EXPECT_FLOAT_EQ(g_vEye.z, GetParam().eyeZ);
    EXPECT_FLOAT_EQ(g_vCarPosition.x, 10);
    EXPECT_FLOAT_EQ(g_vCarPosition.y, 20);
    EXPECT_FLOAT_EQ(g_vCarTarget.x, 4);
}

// The car popup shows exactly the patch of the full-screen picture around the car.
TEST_P(OverlayTest, TheCarProjectionMatchesTheFullScreenViewAroundTheCar) {
    g_vCarPosition = {6, 14, 3};
    UpdateCarAndCamera(1.0f / 60, FrameInput{});
    const platform::Vector3 nearby{7.5f, 12.0f, 5.0f};
    const platform::Vector3 onScreen = ProjectToScreen(nearby);
    const platform::Viewport popup{0, 0, 384, 384, 0, 1};
    const platform::Vector3 inPopup = platform::Vec3Project(nearby, popup, g_mCarProjection, g_mView, g_mWorld);
    EXPECT_NEAR(inPopup.x, onScreen.x - (g_vCarScreen.x - 192), 0.01);
    EXPECT_NEAR(inPopup.y, onScreen.y - (g_vCarScreen.y - 192), 0.01);
    g_vCarPosition = {0, 20, 3};
}

// The panel moves by the cursor's steps between frames while its background is held; the
// first step is measured from (0, 0).
TEST(DragPanel, FollowsTheFramesCursorOnlyWhileItsBackgroundIsHeld) {
    ResetCamera();
    ResetShellState();
    ResetOverlay();
    g_bPanelDrag = 1;
    DragPanel({{10, 20}});
    EXPECT_FLOAT_EQ(g_fPanelX, 60);
    EXPECT_FLOAT_EQ(g_fPanelY, 70);
    DragPanel({{15, 18}});
    EXPECT_FLOAT_EQ(g_fPanelX, 65);
    EXPECT_FLOAT_EQ(g_fPanelY, 68);
    g_bPanelDrag = 0;
    DragPanel({{200, 300}});
    EXPECT_FLOAT_EQ(g_fPanelX, 65);
    g_bPanelDrag = 1;
    DragPanel({{201, 299}});  // measured from where the cursor was when the drag resumed
    EXPECT_FLOAT_EQ(g_fPanelX, 66);
    EXPECT_FLOAT_EQ(g_fPanelY, 67);
    ResetShellState();
    ResetWidgetState();
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlayTest,
                         ::testing::Values(Screen{1024, 768, -100.0f}, Screen{1280, 1024, -125.0f}));

TEST(AimCamera, StopsAtFortyWhenNoHeightFits) {
    g_vEye = {0, 0, -100};
    SetScreenMetrics(1024, 768);
    g_nScreenHeight = 100000;  // no height below the origin can reach such a bottom edge
    AimCamera();
    // The last look is at t = 40 (400 steps of 0.1 fall just short of 40 in floats).
    const platform::Matrix expected = platform::MatrixLookAtLH(g_vEye, {0, 40.0f, 0}, {0, 1, 0});
    EXPECT_NEAR(g_mView.m[1][2], expected.m[1][2], 1e-3);
    EXPECT_NEAR(g_mView.m[3][1], expected.m[3][1], 1e-2);
    g_nScreenHeight = 768;
}

TEST(PanelZOrder, ThePanelLeavesTheTopmostBandWhileTheCarIsCloserThan512Pixels) {
    struct Case {
        float dx, dy;
        platform::ZOrder order;
    };
    const Case cases[] = {
        {0, 0, platform::ZOrder::NotTopmost},       {511.9f, -511.9f, platform::ZOrder::NotTopmost},
        {512, 0, platform::ZOrder::Topmost},        {0, -512, platform::ZOrder::Topmost},
        {-600, 100, platform::ZOrder::Topmost},
    };
    g_fPanelX = g_fPanelY = 50;
    for (const Case& c : cases) {
        g_fCarWindowX = g_fPanelX + c.dx;
        g_fCarWindowY = g_fPanelY + c.dy;
        EXPECT_EQ(PanelZOrder(), c.order) << c.dx << ", " << c.dy;
    }
}

TEST(PlaceWindows, BeforeTheCarIsProjectedItsCornerIsAtMinus192) {
    g_vCarScreen = {};
    PlaceWindows();
    EXPECT_FLOAT_EQ(g_fCarWindowX, -192);
    EXPECT_FLOAT_EQ(g_fCarWindowY, -192);
}

}  // namespace
