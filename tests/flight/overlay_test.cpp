// The virtual full-screen camera on two screen sizes, the car scale and the panel's z-order.
#include <gtest/gtest.h>

#include <string>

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

// The panel keeps the point the press landed on under the cursor, however far the cursor
// was in the frame before (a press that arrives with the pointer's jump to it), and a
// good part of itself on the screen.
TEST(DragPanel, KeepsThePressedPointUnderTheCursorAndThePanelOnTheScreen) {
    ResetCamera();
    ResetShellState();
    ResetOverlay();
    DragPanel({{900, 900}});  // the pointer somewhere else, no drag
    g_bPanelDrag = 1;
    g_nPanelDragX = 150;
    g_nPanelDragY = 15;
    struct Case {
        platform::Point cursor;
        float x, y;
    };
    const Case cases[] = {
        {{200, 65}, 50, 50},    {{260, 40}, 110, 25},   {{100, 20}, -50, 5},
        {{-500, -400}, -288, -192}, {{2000, 3000}, 1024 - 96, 768 - 64},
    };
    for (const Case& c : cases) {
        DragPanel({c.cursor});
        EXPECT_FLOAT_EQ(g_fPanelX, c.x) << c.cursor.x << ", " << c.cursor.y;
        EXPECT_FLOAT_EQ(g_fPanelY, c.y) << c.cursor.x << ", " << c.cursor.y;
    }
    g_bPanelDrag = 0;
    DragPanel({{200, 65}});
    EXPECT_FLOAT_EQ(g_fPanelX, 1024 - 96) << "moved without a drag";
    ResetShellState();
    ResetWidgetState();
    ResetCamera();
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlayTest,
                         ::testing::Values(Screen{1024, 768, -100.0f}, Screen{1280, 1024, -125.0f}));

// Where no look reaches the band, the camera looks as far toward it as it may.
TEST(AimCamera, BeyondEveryLookTheOriginGetsAsNearTheBandAsItCan) {
    g_vEye = {0, 0, -100};
    SetScreenMetrics(1024, 768);
    g_mView = platform::MatrixLookAtLH(g_vEye, {0, 40.0f, 0}, {0, 1, 0});
    const float atForty = ProjectToScreen({0, 0, 0}).y;
    g_nScreenHeight = 100000;
    AimCamera();
    EXPECT_GT(ProjectToScreen({0, 0, 0}).y, atForty + 1000);
    g_nScreenHeight = 768;
}

// The parked car as first shown sits where it does on a 16:9 screen, measured from the
// screen's foot and centre, whatever the screen's shape; its popup is wholly on the screen.
TEST(StartView, TheCarSitsAsOnA169ScreenWhateverTheAspect) {
    const auto startCar = [](int width, int height) {
        ResetCamera();
        ResetCarState();
        ResetOverlay();
        SetScreenMetrics(width, height);
        AimCamera();
        UpdateCarAndCamera(0, FrameInput{});
        PlaceWindows();
        return platform::Vector2{g_vCarScreen.x - width / 2.0f, height - g_vCarScreen.y};
    };
    const platform::Vector2 wide = startCar(1920, 1080);
    // The share of that height by which the car may sit otherwise: the camera that looks
    // down on a very wide screen, or up on a tall one, sees the car's height a little
    // foreshortened; a portrait screen is only asked to show the car.
    const struct {
        int width, height;
        float share;
    } screens[] = {{2560, 1080, 0.03f}, {3840, 1080, 0.05f}, {5120, 1440, 0.05f}, {1280, 720, 0.01f},
                   {1024, 768, 0.03f},  {1080, 1920, 0.5f}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        const platform::Vector2 car = startCar(screen.width, screen.height);
        const platform::Vector3 origin = ProjectToScreen({0, 0, 0});
        EXPECT_GT(origin.y, screen.height - 30);
        EXPECT_LT(origin.y, screen.height - 27);
        EXPECT_NEAR(car.x, wide.x, 0.5);
        EXPECT_NEAR(car.y, wide.y, screen.share * wide.y) << "the car's height above the screen's foot";
        EXPECT_GE(g_fCarWindowX, 0);
        EXPECT_GE(g_fCarWindowY, 0);
        EXPECT_LE(g_fCarWindowX + 384, screen.width);
        EXPECT_LE(g_fCarWindowY + 384, screen.height);
    }
    ResetCamera();
    ResetCarState();
}

// A car far off the screen keeps its popup where part of it shows, and the popup's
// picture is the full-screen view under it, not the patch round the car.
TEST(PlaceWindows, APopupIsNeverPlacedOffTheScreen) {
    ResetCamera();
    ResetCarState();
    ResetOverlay();
    SetScreenMetrics(1280, 720);
    AimCamera();
    g_fPanelX = -5000;
    g_fPanelY = 4000;
    for (const platform::Vector3 car : {platform::Vector3{-900, 20, 3}, platform::Vector3{900, -400, 3},
                                        platform::Vector3{40, 900, 3}}) {
        g_vCarPosition = car;
        UpdateCarAndCamera(0, FrameInput{});
        PlaceWindows();
        SCOPED_TRACE(std::to_string(g_vCarScreen.x) + ", " + std::to_string(g_vCarScreen.y));
        EXPECT_GE(g_fCarWindowX + 384, 96);
        EXPECT_LE(g_fCarWindowX, 1280 - 96);
        EXPECT_GE(g_fCarWindowY + 384, 96);
        EXPECT_LE(g_fCarWindowY, 720 - 96);
        const platform::Vector3 point = ScreenPointAtDepth(g_fCarWindowX + 10, g_fCarWindowY + 20, 5);
        const platform::Viewport popup{0, 0, 384, 384, 0, 1};
        const platform::Vector3 inPopup = platform::Vec3Project(point, popup, g_mCarProjection, g_mView, g_mWorld);
        EXPECT_NEAR(inPopup.x, 10, 0.05);
        EXPECT_NEAR(inPopup.y, 20, 0.05);
    }
    EXPECT_FLOAT_EQ(g_fPanelX, 96 - 384);
    EXPECT_FLOAT_EQ(g_fPanelY, 720 - 64);
    ResetCamera();
    ResetCarState();
}

// A smaller screen while the toy runs: the car where it was, its idle target and the
// panel come back onto it; the eye keeps its scale to the width.
TEST(ChangeMonitors, ASmallerScreenBringsTheCarItsTargetAndThePanelBackOntoIt) {
    ResetCamera();
    ResetCarState();
    ResetIdleCar();
    ResetOverlay();
    SetScreenMetrics(1920, 1080);
    AimCamera();
    g_vCarPosition = ScreenPointAtDepth(1700, 950, 3);
    g_vCarTarget = ScreenPointAtDepth(1800, 200, 40);
    g_fPanelX = 1500;
    g_fPanelY = 800;
    EXPECT_TRUE(ChangeMonitors({{{0, 0, 1280, 720}, {0, 0, 1280, 720}, 1.0f, true}}));
    EXPECT_FLOAT_EQ(g_vEye.z, -100.0f * 1280 / 1024);
    const platform::Vector3 origin = ProjectToScreen({0, 0, 0});
    EXPECT_GT(origin.y, 720 - 30);
    EXPECT_LT(origin.y, 720 - 27);
    for (const platform::Vector3 point : {g_vCarPosition, g_vCarTarget}) {
        const platform::Vector3 screen = ProjectToScreen(point);
        EXPECT_GE(screen.x, -0.5f);
        EXPECT_LE(screen.x, 1280.5f);
        EXPECT_GE(screen.y, -0.5f);
        EXPECT_LE(screen.y, 720.5f);
    }
    EXPECT_FLOAT_EQ(g_vCarTarget.z, 40);
    EXPECT_FLOAT_EQ(g_fPanelX, 1280 - 96);
    EXPECT_FLOAT_EQ(g_fPanelY, 720 - 64);
    ResetCamera();
    ResetCarState();
    ResetIdleCar();
}

// A 1x monitor on the left, the primary, and a 2x one on its right. The car takes the
// scale of the monitor its centre is over, growing or shrinking where it is; so does the
// panel, whose drag keeps the pressed point (in its own pixels) under the cursor.
TEST(PixelScale, APopupTakesTheScaleOfTheMonitorItsCentreIsOver) {
    ResetCamera();
    ResetCarState();
    ResetIdleCar();
    ResetOverlay();
    ResetShellState();
    SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0f, true},
                 {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 2.0f, false}});
    AimCamera();
    struct Case {
        float x, y;  // the car's centre on the screen
        float scale;
    };
    const Case cases[] = {{1900, 500, 1}, {1940, 500, 2},  {3000, 1070, 2},
                          {1919, 300, 1}, {2500, 1500, 2}, {-50, 200, 1}};
    float oneLength = 0;  // a world unit at the car, in device pixels at 1x
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        g_vCarPosition = ScreenPointAtDepth(c.x, c.y, 3);
        g_vCarTarget = ScreenPointAtDepth(c.x - 10, c.y, 3);
        UpdateCarAndCamera(0, FrameInput{});
        EXPECT_FLOAT_EQ(g_fCarPixelScale, c.scale);
        EXPECT_EQ(g_nCarWindowWidth, int(384 * c.scale));
        EXPECT_EQ(g_nCarWindowHeight, int(384 * c.scale));
        EXPECT_FLOAT_EQ(g_fCarHalfExtent, 384 * c.scale / 1920);
        EXPECT_FLOAT_EQ(g_vEye.z, -100.0f * 1920 / 1024 / c.scale);
        const platform::Vector3 car = ProjectToScreen(g_vCarPosition);
        EXPECT_NEAR(car.x, c.x, 0.5);
        EXPECT_NEAR(car.y, c.y, 0.5);
        EXPECT_NEAR(ProjectToScreen(g_vCarTarget).x, c.x - 10, 0.5);
        EXPECT_NEAR(ProjectToScreen({0, 0, 0}).y, 1080 - 28.5f * c.scale, 1.5f * c.scale);
        const float length = ProjectToScreen(g_vCarPosition + platform::Vector3{1, 0, 0}).x - car.x;
        if (c.scale == 1) oneLength = length;
        EXPECT_NEAR(length, oneLength * c.scale, 0.03f * oneLength);  // the car stands a little behind the origin
    }

    g_fPanelX = 2500;
    g_fPanelY = 100;
    PlaceWindows();
    EXPECT_FLOAT_EQ(g_fPanelPixelScale, 2);
    EXPECT_EQ(PanelDeviceWidth(), 768);
    EXPECT_EQ(PanelDeviceHeight(), 512);
    g_bPanelDrag = 1;
    g_nPanelDragX = 150;
    g_nPanelDragY = 15;
    DragPanel({{2700, 400}});
    EXPECT_FLOAT_EQ(g_fPanelX, 2400);
    EXPECT_FLOAT_EQ(g_fPanelY, 370);
    g_fPanelX = 100;
    PlaceWindows();
    EXPECT_FLOAT_EQ(g_fPanelPixelScale, 1);
    EXPECT_EQ(PanelDeviceWidth(), 384);
    ResetShellState();
    ResetWidgetState();
    ResetCamera();
    ResetCarState();
    ResetIdleCar();
    ResetDesktop();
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
