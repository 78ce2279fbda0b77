// A dialog with every kind of control drawn on a real device: each control's pixels land
// where it stands, drawn from its skin picture, in a handful of draw calls; and drawing by
// page shows gauges only on the dashboard and the shared strips everywhere else.
#include <cmath>

#include "widget_device.h"

namespace widgets::testing {
namespace {

::testing::Environment* const g_device = ::testing::AddGlobalTestEnvironment(new WidgetDevice);

int Red(uint32_t rgb) { return int(rgb >> 16 & 0xFF); }
int Green(uint32_t rgb) { return int(rgb >> 8 & 0xFF); }
int Blue(uint32_t rgb) { return int(rgb & 0xFF); }

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
           std::abs(Blue(a) - Blue(b)) <= tolerance;
}

float g_fCompassTurns = 0.25f;

GaugeReading ReadGauge(int id, void*) {
    if (id == 745) return {GaugeFigure::Needle, g_fCompassTurns};
    if (id == 747) return {GaugeFigure::Counter3, 0, 123, 271, 82};
    return {};
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Init(&g_WidgetResources);
        dialog.SetGaugeCallback(ReadGauge);
        skin = *platform::LoadPng(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/UI/pomly_ctrls_zephra.png");
    }

    CImageControl* Image(int id, int page, Rect at, Rect texels, int slot = 0) {
        CImageControl* image = nullptr;
        EXPECT_TRUE(Succeeded(dialog.AddImage(id, at.left, at.top, at.Width(), at.Height(), &image)));
        image->m_nPage = page;
        image->GetElement(0)->SetTexture(slot, texels);
        return image;
    }

    // Colours blend toward their states over a second and a half; then the picture rests.
    int Render(int page) {
        context.nPanelPage = page;
        int calls = 0;
        for (int frame = 0; frame < 40; ++frame)
            calls = picture.Take([&] { return dialog.OnRender(0.05f, context); });
        return calls;
    }

    CDialog dialog;
    DialogContext context;
    PanelPicture picture;
    platform::Image skin;
};

TEST_F(RenderTest, EveryKindOfControlDrawsWhereItStands) {
    Image(PANEL_BACKGROUND_ID, 1, {0, 0, 384, 256}, {128, 256, 512, 512});
    CStatic* label = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddStatic(8, L"HELLO", 140, 16, 100, 20, false, &label)));
    label->SetTextColor(0xFF000000);
    CTwoStateButton* park = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(771, L"", 31, 69, 105, 23, false, true, 0, false, &park)));
    park->m_bLatch = 1;
    park->GetElement(0)->rcTexture = {158, 325, 263, 348};
    park->GetElement(1)->rcTexture = {128, 118, 233, 141};
    CGauge* compass = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddGauge(745, 0, 0, 7, 100, 317, 177, 0.5f, 0.72f, &compass)));
    compass->GetElement(0)->rcTexture = {110, 100, 125, 200};
    ASSERT_TRUE(Succeeded(dialog.AddGauge(747, 0, 0, 0, 0, 0, 0, 0, 1)));
    CSlider* volume = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddSlider(107, 100, 140, 182, 12, 0, 100, 50, false, &volume)));
    volume->GetElement(0)->rcTexture = {483, 137, 497, 151};
    volume->GetElement(1)->rcTexture = {481, 156, 499, 168};
    volume->UpdateRects();
    CEditBox* edit = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddEditBox(751, L"Zephra", 45, 200, 141, 19, false, &edit)));
    edit->SetTextColor(0xFF050505);
    CComboBox* combo = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddComboBox(500, 200, 200, 142, 15, 0, false, &combo)));
    ASSERT_TRUE(Succeeded(combo->AddItem(L"first", nullptr)));

    const int calls = Render(1);
    EXPECT_LE(calls, 10) << "one dialog is a handful of draw calls, one per change of texture";

    // Outside the board and in the ball's window the key shows through.
    EXPECT_EQ(picture.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(picture.At(192, 160), 0xFFFFFFu);
    // The board is the background picture, texel for texel where nothing covers it.
    const Texel board = SkinTexel(skin, 128 + 200, 256 + 240);
    ASSERT_EQ(board.alpha, 255);
    EXPECT_TRUE(Near(picture.At(200, 240), board.rgb)) << std::hex << picture.At(200, 240) << " " << board.rgb;
    // The checked park button shows its lit picture.
    const Texel lit = SkinTexel(skin, 128 + 10, 118 + 12);
    EXPECT_TRUE(Near(picture.At(31 + 10, 69 + 12), lit.rgb)) << std::hex << picture.At(41, 81) << " " << lit.rgb;
    // The compass needle points right at a quarter turn: red right of the pivot, not above it.
    const uint32_t right = picture.At(317 + 18, 177), above = picture.At(317, 177 - 18);
    EXPECT_GT(Red(right), Green(right) + 60) << std::hex << right;
    EXPECT_LT(Red(above), Green(above) + 60) << std::hex << above;
    // The speed counter's digits are light on the dark read-out.
    int light = 0;
    for (int y = 82; y < 104; ++y)
        for (int x = 271; x < 350; ++x) light += Green(picture.At(x, y)) > 150;
    EXPECT_GT(light, 40);
    // The slider's thumb sits in the middle of its track.
    const Texel thumb = SkinTexel(skin, 481 + 9, 156 + 6);
    EXPECT_TRUE(Near(picture.At(100 + 91, 140 + 6), thumb.rgb, 12)) << std::hex << picture.At(191, 146);
    // The edit box: its text area, with dark text inside it.
    int dark = 0;
    for (int y = 201; y < 218; ++y)
        for (int x = 46; x < 185; ++x) dark += Green(picture.At(x, y)) < 80;
    EXPECT_GT(dark, 20) << "no text in the edit box";
    EXPECT_GT(Green(picture.At(183, 209)), 200) << "the text area is not light";
    // The static text is dark over the board.
    dark = 0;
    for (int y = 16; y < 36; ++y)
        for (int x = 140; x < 240; ++x) dark += Green(picture.At(x, y)) < 40;
    EXPECT_GT(dark, 20) << "no static text";
    // The combo box field carries its selected item's text in light letters.
    light = 0;
    for (int y = 200; y < 215; ++y)
        for (int x = 202; x < 320; ++x) light += Green(picture.At(x, y)) > 200;
    EXPECT_GT(light, 10) << "no text in the combo box";
}

TEST_F(RenderTest, GaugesShowOnlyOnTheDashboardAndStripsOnlyOffIt) {
    CGauge* compass = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddGauge(745, 0, 0, 7, 100, 317, 177, 0.5f, 0.72f, &compass)));
    compass->m_nPage = 3;  // its own page does not matter
    compass->GetElement(0)->rcTexture = {110, 100, 125, 200};
    Image(735, PAGE_SHARED_STRIPS, {20, 20, 100, 60}, {240, 87, 267, 109});  // a digit as the strip
    auto needleShown = [&] {
        const uint32_t at = picture.At(317 + 18, 177);
        return Red(at) > Green(at) + 60;
    };
    auto stripShown = [&] {
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 100; ++x)
                if (picture.At(x, y) != 0xFFFFFFu) return true;
        return false;
    };
    Render(1);
    EXPECT_TRUE(needleShown());
    EXPECT_FALSE(stripShown());
    for (int page : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(page);
        Render(page);
        EXPECT_FALSE(needleShown());
        EXPECT_TRUE(stripShown());
    }
}

TEST_F(RenderTest, AMovedNeedleRedoneInItsOwnRectangleLooksAsTheWholePictureDrawnAgain) {
    Image(PANEL_BACKGROUND_ID, 1, {0, 0, 384, 256}, {128, 256, 512, 512});
    Image(746, 1, {272, 134, 84, 53}, {0, 145, 81, 197});  // the picture over the compass
    CGauge* compass = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddGauge(745, 0, 0, 7, 100, 317, 177, 0.5f, 0.72f, &compass)));
    compass->GetElement(0)->rcTexture = {110, 100, 125, 200};
    g_fCompassTurns = 0.25f;
    Render(1);
    g_fCompassTurns = 0.31f;
    const std::optional<Rect> changed = dialog.ChangedArea(context);
    ASSERT_TRUE(changed.has_value());
    const platform::PixelRect area{changed->left, changed->top, changed->right, changed->bottom};
    EXPECT_LT(area.Width() * area.Height(), 384 * 256 / 8) << "not the whole panel";
    picture.Redo(area, [&] { dialog.OnRender(0.05f, context, &*changed); });
    std::vector<uint32_t> redone;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 384; ++x) redone.push_back(picture.At(x, y));
    EXPECT_FALSE(dialog.NeedsRender(context));
    Render(1);
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 384; ++x) differing += !Near(redone[size_t(y) * 384 + size_t(x)], picture.At(x, y), 1);
    EXPECT_EQ(differing, 0);
    g_fCompassTurns = 0.25f;
}

// Quads wholly outside the scissor never reach GL, and the runs of one texture around a
// left-out quad become one draw; what is drawn inside the rectangle stays as it was.
TEST_F(RenderTest, UnderAScissorOnlyQuadsThatTouchItAreDrawn) {
    const platform::GpuTexture* board = g_WidgetResources.GetTexture(0);
    ASSERT_NE(board, nullptr);
    const platform::PixelRect area{40, 30, 200, 120};
    auto record = [&] {
        platform::DrawList& list = g_WidgetResources.DrawList();
        list.AddQuad(board, {10, 10, 100, 100}, {0.3f, 0.5f, 0.5f, 0.7f}, 0xFFFFFFFF);  // across the left edge
        list.AddQuad(nullptr, {250, 40, 300, 90}, {}, 0xFF0000FF);                      // right of it
        list.AddQuad(nullptr, {60, 120, 100, 160}, {}, 0xFF00FF00);                     // touching its bottom only
        list.AddQuad(board, {150, 60, 190, 100}, {0.6f, 0.6f, 0.7f, 0.7f}, 0xFFFFFFFF);  // inside
        const platform::DrawVertex needle[4] = {{190, 20, 0, 0, 0xFFFF0000}, {196, 20, 0, 0, 0xFFFF0000},
                                                {260, 80, 0, 0, 0xFFFF0000}, {254, 80, 0, 0, 0xFFFF0000}};
        list.AddFan(nullptr, needle);  // a turned quad reaching in from above right
        return g_WidgetResources.RenderDrawList();
    };
    EXPECT_EQ(picture.Take(record), 4);
    std::vector<uint32_t> whole;
    for (int y = 0; y < PANEL_HEIGHT; ++y)
        for (int x = 0; x < PANEL_WIDTH; ++x) whole.push_back(picture.At(x, y));
    int calls = 0;
    picture.Redo(area, [&] { calls = record(); });
    EXPECT_EQ(calls, 2) << "the two board quads in one draw, then the needle";
    for (int y = 0; y < PANEL_HEIGHT; ++y)
        for (int x = 0; x < PANEL_WIDTH; ++x)
            ASSERT_EQ(picture.At(x, y), whole[size_t(y) * PANEL_WIDTH + size_t(x)]) << x << ", " << y;
    g_WidgetResources.DrawList().Clear();
}

// Start-up reads only the pictures its first picture draws: a slot's file is read the
// first time the slot is asked for, and only then.
TEST_F(RenderTest, ASlotsPictureIsReadTheFirstTimeItIsAskedFor) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zephra-render-test-slot.png";
    auto write = [&](int width, int height) {
        ASSERT_TRUE(platform::SavePng(file, {width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200)}));
    };
    constexpr int SLOT = 9;
    write(4, 2);
    g_WidgetResources.SetTexture(SLOT, file.string());
    write(8, 16);
    EXPECT_EQ(g_WidgetResources.TextureWidth(SLOT), 8);
    EXPECT_EQ(g_WidgetResources.TextureHeight(SLOT), 16);
    EXPECT_NE(g_WidgetResources.GetTexture(SLOT), nullptr);
    write(2, 2);
    EXPECT_EQ(g_WidgetResources.TextureWidth(SLOT), 8) << "read once";
    g_WidgetResources.SetTexture(SLOT, "");
    EXPECT_EQ(g_WidgetResources.GetTexture(SLOT), nullptr);
    std::filesystem::remove(file);
}

TEST_F(RenderTest, MilesReadoutDrawsItsDigitsAtTheIntroAlpha) {
    dialog.SetMilesReadout(true);
    context.fMilesTraveled = 123456.7f;
    context.nIntroAlpha = 255;
    Render(2);
    int shown = 0;
    for (int y = 9; y < 36; ++y)
        for (int x = 21; x < 111; ++x) shown += picture.At(x, y) != 0xFFFFFFu;
    EXPECT_GT(shown, 100);
    context.nIntroAlpha = 0;
    Render(2);
    for (int y = 9; y < 36; ++y)
        for (int x = 21; x < 130; ++x) ASSERT_EQ(picture.At(x, y), 0xFFFFFFu);
}

}  // namespace
}  // namespace widgets::testing
