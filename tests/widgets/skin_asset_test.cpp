// The committed skin textures: what a fresh generator run draws, with every named
// rectangle holding a picture, no texel that could turn into the popups' white key, and
// overlapping pictures refused by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "skin_output.h"
#include "widgets/gauge_figures.h"

namespace skin {
namespace {

platform::Image Committed(int texture, int scale = 1) {
    auto image = platform::LoadPng(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / TextureFile(texture, scale));
    EXPECT_TRUE(image) << TextureFile(texture, scale);
    return image.value_or(platform::Image{});
}

// The double-size textures as well: twice as wide and high, each its own drawing.
TEST(SkinAsset, CommittedTexturesAreWhatTheGeneratorDraws) {
    EXPECT_TRUE(Conflicts(Layout(), DrawTextures(Layout())).empty());
    for (int scale : {1, 2}) {
        const auto fresh = DrawTextures(Layout(), scale);
        for (int t = 0; t < TEXTURE_COUNT; ++t) {
            SCOPED_TRACE(TextureFile(t, scale));
            const platform::Image committed = Committed(t, scale);
            EXPECT_EQ(committed.width, TEXTURE_WIDTH[t] * scale);
            EXPECT_EQ(committed.height, TEXTURE_HEIGHT[t] * scale);
            EXPECT_TRUE(committed.rgba == fresh[size_t(t)].rgba) << "run make_skin on assets/ and commit its output";
        }
    }
    EXPECT_EQ(Committed(0).width, 512);
    EXPECT_EQ(Committed(0).height, 512);
    EXPECT_GE(Committed(1).width, 663);
}

TEST(SkinAsset, EveryNamedRectangleHoldsAPictureAndNoTexelTurnsIntoTheKey) {
    // One load for each texture number; a larger TEXTURE_COUNT needs another entry here, or its
    // image stays empty.
    platform::Image textures[TEXTURE_COUNT] = {Committed(0), Committed(1), Committed(2)};
    for (const Entry& entry : Layout()) {
        SCOPED_TRACE(entry.names.front());
        const platform::Image& image = textures[entry.texture];
        int shown = 0;
        // Right and bottom are exclusive, and alpha is the fourth byte: texel (3, 2) of a 512-wide
        // image has it at (2 * 512 + 3) * 4 + 3 = 4111.
        for (int y = entry.rect.top; y < entry.rect.bottom; ++y)
            for (int x = entry.rect.left; x < entry.rect.right; ++x) shown += image.rgba[(size_t(y) * image.width + x) * 4 + 3] > 0;
        // More than a twentieth must show: over 5 texels of a 10 × 10 rectangle. Below 20 texels
        // the division gives 0, and one is enough.
        EXPECT_GT(shown, entry.rect.Width() * entry.rect.Height() / 20);
    }
    for (const platform::Image& image : textures)
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            if (image.rgba[i + 3] > 0) {
                // Fully transparent texels are skipped, whatever their colour. ASSERT stops at the
                // first light texel rather than reporting each one.
                ASSERT_TRUE(image.rgba[i] <= MAX_CHANNEL && image.rgba[i + 1] <= MAX_CHANNEL && image.rgba[i + 2] <= MAX_CHANNEL)
                    << "texel " << i / 4 << " of a " << image.width << "-wide texture is too light";
            }
}

// The figures drawn from texels the kit names must find their own pictures there.
TEST(SkinAsset, TheReadOutsSampleTheirOwnPictures) {
    using widgets::Rect;
    struct Case {
        const char* name;
        Rect texels;
    } cases[] = {
        {"counter digit strip", {widgets::DIGIT_STRIP_LEFT, widgets::DIGIT_STRIP_TOP,
                                 widgets::DIGIT_STRIP_LEFT + 10 * widgets::DIGIT_STRIP_STEP, widgets::DIGIT_STRIP_BOTTOM}},
        {"altitude counter digits", {widgets::SMALL_DIGIT_LEFT, widgets::SMALL_DIGIT_TOP,
                                     widgets::SMALL_DIGIT_LEFT + 10 * widgets::SMALL_DIGIT_STEP, widgets::SMALL_DIGIT_BOTTOM}},
        {"miles digits", widgets::MILES_DIGITS},
        {"miles tenths digits", widgets::MILES_TENTHS},
    };
    for (const Case& c : cases) {
        const Entry* found = nullptr;
        for (const Entry& entry : Layout())
            if (entry.texture == 0 && entry.names.front() == c.name) found = &entry;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->rect, (TexelRect{c.texels.left, c.texels.top, c.texels.right, c.texels.bottom})) << c.name;
    }
}

// The rows of a texture's rectangle that hold a light (text) texel.
int LightRows(const platform::Image& image, const TexelRect& r) {
    int rows = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        bool light = false;
        for (int x = r.left; x < r.right && !light; ++x) {
            const uint8_t* t = &image.rgba[(size_t(y) * image.width + x) * 4];
            light = t[3] > 128 && t[0] + t[1] + t[2] > 3 * 140;
        }
        rows += light;
    }
    return rows;
}

// Texts and digits the panel shows as they are drawn, at least 9 pixels high: where they
// lie in the textures (the dashboard's texel = 128 + its panel pixel across, 256 + down).
TEST(SkinAsset, ThePanelsSmallTextsAreReadable) {
    const platform::Image textures[TEXTURE_COUNT] = {Committed(0), Committed(1), Committed(2)};
    struct Case {
        const char* what;
        int texture;
        TexelRect rect;
    } cases[] = {
        {"ENGINE beside the lamp", 0, {298, 326, 365, 346}},
        {"maps by our partner", 0, {128, 178, 241, 188}},
        {"one altitude digit", 0, {12, 128, 20, 140}},
        {"hold F for fine steps", 2, {380, 104, 478, 124}},
    };
    for (const Case& c : cases) EXPECT_GE(LightRows(textures[c.texture], c.rect), 9) << c.what;
}

// The speed digits (from y 82 down, a texel row a pixel) lie inside the window of their
// frame, pixels 80 to 98; the frame covers the rows below.
TEST(SkinAsset, TheSpeedDigitsLieInsideTheirFrame) {
    const platform::Image digits = Committed(0);
    EXPECT_EQ(LightRows(digits, {240, 87 + 16, 510, 109}), 0) << "rows under the frame's lower edge";
    EXPECT_GE(LightRows(digits, {240, 87, 510, 87 + 16}), 11);
}

// The mail page shows its title picture across the tabs (panel rows 52 to 62): only the
// rows that fall on the line beneath them may hold anything.
TEST(SkinAsset, TheMailPagesTitleLeavesTheTabsClear) {
    const platform::Image page = Committed(1);
    for (int y = 0; y < 11; ++y)
        for (int x = 386; x < 483; ++x) ASSERT_EQ(page.rgba[(size_t(y) * page.width + x) * 4 + 3], 0) << x << ", " << y;
}

TEST(SkinAsset, OverlappingPicturesAreRefusedByName) {
    // Needle and lamp share the texels from 5 to 10. The tab lies wholly inside the board it names
    // and passes, while the stray names it too but reaches 90, past the board's edge at 80. The
    // last entry repeats the needle's rectangle on another texture, which is no conflict.
    std::vector<Entry> entries = {
        {0, {"needle"}, {0, 0, 10, 10}, nullptr, {}, {}},
        {0, {"lamp"}, {5, 5, 20, 20}, nullptr, {}, {}},
        {0, {"board"}, {40, 40, 80, 80}, nullptr, {}, {}},
        {0, {"tab"}, {50, 50, 60, 60}, nullptr, "board", {}},
        {0, {"stray"}, {75, 75, 90, 90}, nullptr, "board", {}},
        {1, {"elsewhere"}, {0, 0, 10, 10}, nullptr, {}, {}},
    };
    const std::vector<std::string> conflicts = RuleConflicts(entries);
    EXPECT_EQ(conflicts, (std::vector<std::string>{"needle and lamp", "stray and board (not inside it)"}));
}

}  // namespace
}  // namespace skin
