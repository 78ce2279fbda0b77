// The panel pass on a real device with the dashboard and the attitude ball: a pass that
// redoes part of the picture leaves it as a whole pass would draw it, and the ball asks
// for a picture only when it turns visibly, and then only for its own rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/panel_dialog.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "panel/panel_dialogs.h"
#include "panel/strips.h"
#include "platform/framework.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

#include "render_device.h"

namespace {

constexpr uint32_t MARK = 0x123456;
constexpr int WIDTH = 384, HEIGHT = 256;

using Picture = std::vector<uint32_t>;

Picture PanelPicture() {
    const platform::Surface& s = *g_panelSurfaces.systemSurface;
    Picture picture(s.Pixels(), s.Pixels() + size_t(WIDTH) * HEIGHT);
    for (uint32_t& p : picture) p &= 0xFFFFFF;
    return picture;
}

void MarkPanelPicture() { std::fill_n(g_panelSurfaces.systemSurface->Pixels(), size_t(WIDTH) * HEIGHT, MARK); }

// The pixels a pass left marked were not redone: there the popup keeps the earlier picture.
Picture ShownAfterPass(const Picture& before, const Picture& pass) {
    Picture shown = pass;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == MARK) shown[i] = before[i];
    return shown;
}

int Redone(const Picture& pass) { return int(std::count_if(pass.begin(), pass.end(), [](uint32_t p) { return p != MARK; })); }

// The pixels a pass redid outside the rectangles.
int RedoneOutside(const Picture& pass, std::initializer_list<widgets::Rect> rects) {
    int outside = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            outside += pass[size_t(y) * WIDTH + x] != MARK &&
                       std::none_of(rects.begin(), rects.end(), [&](const widgets::Rect& r) { return r.Contains(x, y); });
    return outside;
}

void MovePointer(int x, int y) {
    platform::Message move;
    move.type = platform::MessageType::MouseMove;
    move.x = x;
    move.y = y;
    PanelDialog()->MsgProc(move, PanelDialogContext());
}


class PanelPassTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        OpenRenderDevice();
        CreateDialogs();
        g_pHorizonModel = std::make_unique<models::CModel>();
        ASSERT_TRUE(Succeeded(g_pHorizonModel->Load(ZEPHRA_STAGE_DIR "/horizon.X")));
        AimCamera();
        UpdateCarAndCamera(1.0f / 60, FrameInput{});
    }
    static void TearDownTestSuite() {
        DestroyDialogs();
        g_pHorizonModel.reset();
        CloseRenderDevice();
    }

protected:
    void SetUp() override {
        g_nInputDialog = PANEL_DIALOG;
        g_nPanelPage = widgets::PAGE_DASHBOARD;
        // A frame step this long turns the ball all the way to the car's attitude.
        g_fElapsed = 0.1f;
        g_fHeading = 0.1f;
        start = g_pCarModel->m_pRoot->TransformationMatrix;
        ResetRenderPasses();
        Settle();
    }
    void TearDown() override {
        MovePointer(-10, -10);
        g_nPanelPage = widgets::PAGE_DASHBOARD;
        g_pCarModel->m_pRoot->TransformationMatrix = start;
        models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
        g_fElapsed = 0;
    }

    // Renders until the panel's colours have blended into their states and its picture rests.
    static void Settle() {
        for (int frame = 0; frame < 100; ++frame)
            if (!RenderFrame().panel) return;
        FAIL() << "the panel's picture never came to rest";
    }

    // Banks the car by the angle from its start: the ball rolls by as much.
    void Bank(float angle) {
        g_pCarModel->m_pRoot->TransformationMatrix = platform::MatrixRotationZ(angle) * start;
        models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
    }

    // The picture a whole pass draws now.
    static Picture WholePass() {
        ResetRenderPasses();
        EXPECT_TRUE(RenderFrame().panel);
        return PanelPicture();
    }

    platform::Matrix start;
};

TEST_F(PanelPassTest, ATurnedBallRedoesOnlyItsRectangleAndLooksAsAWholePass) {
    const Picture before = PanelPicture();
    MarkPanelPicture();
    Bank(0.3f);
    ASSERT_TRUE(RenderFrame().panel);
    const Picture pass = PanelPicture();
    EXPECT_GT(Redone(pass), 1000) << "the ball's rectangle";
    EXPECT_LT(Redone(pass), WIDTH * HEIGHT / 2) << "not the whole panel";
    const Picture shown = ShownAfterPass(before, pass);
    const Picture whole = WholePass();
    EXPECT_GT(DifferingPixels(before, whole, 1), 100) << "the ball did not turn visibly";
    EXPECT_EQ(DifferingPixels(shown, whole, 1), 0);
}

TEST_F(PanelPassTest, ATurnedCompassRedoesItsRectangleAsAWholePassOverTheBallAndBoard) {
    const Picture before = PanelPicture();
    for (float heading : {0.3f, 0.55f, 0.8f}) {  // the needle sweeps over the dial's whole rectangle
        SCOPED_TRACE(heading);
        const Picture earlier = PanelPicture();
        MarkPanelPicture();
        g_fHeading = heading;
        ASSERT_TRUE(RenderFrame().panel);
        const Picture pass = PanelPicture();
        EXPECT_LT(Redone(pass), WIDTH * HEIGHT / 8);
        const Picture shown = ShownAfterPass(earlier, pass);
        const Picture whole = WholePass();
        EXPECT_GT(DifferingPixels(before, whole, 1), 20) << "the needle did not move";
        EXPECT_EQ(DifferingPixels(shown, whole, 1), 0);
    }
}

TEST_F(PanelPassTest, TheBallAsksForAPictureOnceItsTurnSinceTheLastShowsAQuarterPixel) {
    // Far below a quarter of a pixel at the ball's rim.
    Bank(0.0005f);
    EXPECT_FALSE(RenderFrame().panel);
    // Turns that small one after another add up from the picture last drawn, not from the
    // last frame, so the ball never lags behind by more than its threshold.
    int pictures = 0;
    for (int step = 2; step <= 200; ++step) {
        Bank(0.0005f * float(step));
        pictures += RenderFrame().panel;
    }
    EXPECT_GT(pictures, 3);
    EXPECT_LT(pictures, 100);
    const Picture shown = PanelPicture();
    // The ball's picture is at most a quarter of a pixel behind: nearly as a whole pass draws it.
    EXPECT_LE(DifferingPixels(shown, WholePass(), 1), 60);

}

TEST_F(PanelPassTest, AHiddenPanelDrawsNoBallAndShowsItTurnedWhenShownAgain) {
    g_bShowPanel = 0;
    ASSERT_TRUE(RenderFrame().panel);
    EXPECT_EQ(DifferingPixels(PanelPicture(), Picture(size_t(WIDTH) * HEIGHT, 0xFFFFFF), 1), 0);
    Bank(0.3f);
    EXPECT_FALSE(RenderFrame().panel);
    g_bShowPanel = 1;
    ASSERT_TRUE(RenderFrame().panel);
    Settle();
    const Picture shown = PanelPicture();
    EXPECT_EQ(DifferingPixels(shown, WholePass(), 1), 0);
}

// Each pass while the pointer lights buttons and their colours blend redoes only the
// buttons, not what lies between two of them, and what the popup shows then is what a
// whole pass draws.
TEST_F(PanelPassTest, LitButtonsRedoOnlyTheirRectanglesWhileTheyBlend) {
    const auto lookArea = [](int id) {
        const widgets::CTwoStateButton& button = *PanelDialog()->GetButton(id);
        return widgets::Union(button.m_rcBoundingBox, button.m_rcButton);
    };
    const widgets::Rect engine = lookArea(770), park = lookArea(772);
    for (const auto& [x, y] : {std::pair{park.left + 5, park.top + 5}, std::pair{engine.left + 5, engine.top + 5},
                               std::pair{5, 250}}) {
        SCOPED_TRACE(x);
        MovePointer(x, y);
        int passes = 0;
        for (; passes < 100; ++passes) {
            const Picture earlier = PanelPicture();
            MarkPanelPicture();
            Picture shown = earlier;
            const bool drawn = RenderFrame().panel;
            if (drawn) {
                const Picture pass = PanelPicture();
                EXPECT_EQ(RedoneOutside(pass, {engine, park}), 0);
                shown = ShownAfterPass(earlier, pass);
            }
            std::copy(shown.begin(), shown.end(), g_panelSurfaces.systemSurface->Pixels());
            if (!drawn) break;
            // The second move comes while the first button still blends.
            if (x == park.left + 5 && passes == 2) break;
        }
        EXPECT_GT(passes, 1) << "the colours blend over several frames";
    }
    const Picture shown = PanelPicture();
    EXPECT_EQ(DifferingPixels(shown, WholePass(), 1), 0);
}

// On a page with the cloud strips, a pass redoes only the strips' rectangle, some fifteen
// times a second, and leaves what a whole pass draws.
TEST_F(PanelPassTest, SlidingStripsRedoOnlyTheirRectangleFifteenTimesASecond) {
    g_nPanelPage = 2;
    Settle();
    const widgets::Rect strips{39, 73, 39 + 313, 173 + 49};
    g_fElapsed = 1.0f / 60;
    int pictures = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const Picture earlier = PanelPicture();
        MarkPanelPicture();
        ScrollStrips(g_fElapsed);
        const bool drawn = RenderFrame().panel;
        pictures += drawn;
        Picture shown = earlier;
        if (drawn) {
            const Picture pass = PanelPicture();
            EXPECT_EQ(RedoneOutside(pass, {strips}), 0);
            shown = ShownAfterPass(earlier, pass);
        }
        std::copy(shown.begin(), shown.end(), g_panelSurfaces.systemSurface->Pixels());
    }
    EXPECT_GE(pictures, 10);
    EXPECT_LE(pictures, 16);
    const Picture shown = PanelPicture();
    EXPECT_EQ(DifferingPixels(shown, WholePass(), 1), 0);
}

// At sixty frames a second a compass that turns in every frame is drawn again at most
// twenty times a second.
TEST_F(PanelPassTest, TheInstrumentsAreRedoneAtMostTwentyTimesASecond) {
    g_fElapsed = 1.0f / 60;
    int pictures = 0;
    for (int frame = 0; frame < 60; ++frame) {
        g_fHeading = 0.1f + 0.01f * float(frame);
        pictures += RenderFrame().panel;
    }
    EXPECT_GE(pictures, 12);
    EXPECT_LE(pictures, 21);
    const Picture shown = PanelPicture();
    g_fElapsed = 0.1f;
    EXPECT_EQ(DifferingPixels(shown, WholePass(), 1), 0);
}

// In flight the car's picture, twenty a second, takes the turning compass along, so that
// the desktop gets both pictures at once; the compass is not redone more often for it.
TEST_F(PanelPassTest, InFlightTheInstrumentsAreRedoneWithTheCarsPicture) {
    const int mode = g_nAppMode;
    g_nAppMode = MODE_FLIGHT;
    g_fElapsed = 1.0f / 60;
    // The compass alone first, then the car, so that their own times do not start together.
    const auto turn = [&](float angle) {
        g_pCarModel->m_pRoot->TransformationMatrix = platform::MatrixRotationY(angle) * start;
        models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
    };
    g_fHeading = 0.05f;
    RenderFrame();
    turn(-0.01f);
    g_fHeading = 0.06f;
    RenderFrame();
    int panel = 0, alone = 0;
    for (int frame = 0; frame < 60; ++frame) {
        turn(0.01f * float(frame));
        g_fHeading = 0.1f + 0.01f * float(frame);
        const PassesDrawn drawn = RenderFrame();
        panel += drawn.panel;
        alone += drawn.panel && !drawn.car;
    }
    g_nAppMode = mode;
    EXPECT_GE(panel, 15);
    EXPECT_LE(panel, 21);
    EXPECT_LE(alone, 1);
}

// The pages other than the dashboard cover the ball: there it is neither drawn nor asks for
// a picture, and back on the dashboard it shows turned.
TEST_F(PanelPassTest, ACoveredBallAsksForNoPicture) {
    for (const int page : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(page);
        g_nPanelPage = page;
        Settle();
        Bank(0.3f * float(page));
        EXPECT_FALSE(RenderFrame().panel);
    }
    g_nPanelPage = widgets::PAGE_DASHBOARD;
    Settle();
    const Picture shown = PanelPicture();
    EXPECT_EQ(DifferingPixels(shown, WholePass(), 1), 0);
}

}  // namespace
