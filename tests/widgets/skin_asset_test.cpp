// The committed skin textures: what a fresh generator run draws, with every named
// rectangle holding a picture, no texel that could turn into the popups' white key, and
// overlapping pictures refused by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "skin_output.h"
#include "widgets/gauge_figures.h"

namespace skin {
namespace {

platform::Image Committed(int texture) {
    auto image = platform::LoadPng(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets" / TEXTURE_FILES[texture]);
    EXPECT_TRUE(image) << TEXTURE_FILES[texture];
    return image.value_or(platform::Image{});
}

TEST(SkinAsset, CommittedTexturesAreWhatTheGeneratorDraws) {
    const auto fresh = DrawTextures(Layout());
    EXPECT_TRUE(Conflicts(Layout(), fresh).empty());
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        SCOPED_TRACE(TEXTURE_FILES[t]);
        const platform::Image committed = Committed(t);
        EXPECT_EQ(committed.width, fresh[size_t(t)].width);
        EXPECT_EQ(committed.height, fresh[size_t(t)].height);
        EXPECT_TRUE(committed.rgba == fresh[size_t(t)].rgba) << "run make_skin on assets/ and commit its output";
    }
    EXPECT_EQ(Committed(0).width, 512);
    EXPECT_EQ(Committed(0).height, 512);
    EXPECT_GE(Committed(1).width, 663);
}

TEST(SkinAsset, EveryNamedRectangleHoldsAPictureAndNoTexelTurnsIntoTheKey) {
    platform::Image textures[TEXTURE_COUNT] = {Committed(0), Committed(1), Committed(2)};
    for (const Entry& entry : Layout()) {
        SCOPED_TRACE(entry.names.front());
        const platform::Image& image = textures[entry.texture];
        int shown = 0;
        for (int y = entry.rect.top; y < entry.rect.bottom; ++y)
            for (int x = entry.rect.left; x < entry.rect.right; ++x) shown += image.rgba[(size_t(y) * image.width + x) * 4 + 3] > 0;
        EXPECT_GT(shown, entry.rect.Width() * entry.rect.Height() / 20);
    }
    for (const platform::Image& image : textures)
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            if (image.rgba[i + 3] > 0) {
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

TEST(SkinAsset, OverlappingPicturesAreRefusedByName) {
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
