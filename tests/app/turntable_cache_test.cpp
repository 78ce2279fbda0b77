// The turntable's kept pictures: packed and shown again pixel for pixel, whatever the
// rows hold, and a damaged picture is refused rather than shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/turntable_cache.h"

namespace {

// Keeps small pictures in a TurntableCache under a step number and checks what comes back.
// KeepPicture packs one rectangle of a surface, and ShowPicture must restore exactly those pixels,
// report the rectangle and leave the rest of the surface alone. The damage test alters a stored
// entry between the two calls and expects a refusal. The last test covers the byte bound, and
// UseSetting emptying the cache when its inputs change.
constexpr uint32_t CLEAR = 0x00FFFFFF;  // what the car pass clears to
constexpr int SIZE = 40;

platform::Surface Picture(const std::function<uint32_t(int x, int y)>& pixel) {
    platform::Surface surface({SIZE, SIZE, platform::Format::A8R8G8B8, platform::Pool::SystemMemory});
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) surface.Pixels()[y * SIZE + x] = pixel(x, y);
    return surface;
}

// Returns a copy, so it still holds the old pixels after ShowPicture has written to the surface.
std::vector<uint32_t> Pixels(const platform::Surface& surface) {
    return {surface.Pixels(), surface.Pixels() + SIZE * SIZE};
}

// The pixel function takes coordinates of the whole surface, not of the rectangle, whose right and
// bottom are exclusive.
struct Case {
    const char* name;
    platform::PixelRect rect;
    std::function<uint32_t(int, int)> pixel;
};

TEST(TurntableCache, ShowsTheKeptRectangleAsItWasDrawnAndLeavesTheRestAlone) {
    const Case cases[] = {
        {"all see-through", {3, 4, 30, 20}, [](int, int) { return CLEAR; }},
        {"no see-through pixel", {0, 0, SIZE, SIZE}, [](int x, int y) { return 0xFF000000u | uint32_t(x * 977 + y * 131); }},
        // Several runs a row, some at the rectangle's edges, channels that wrap when taken
        // from their left neighbour, and colours next to the clear one in every channel.
        {"runs and wrapping channels",
         {2, 1, 37, 39},
         [](int x, int y) {
             // Dividing x by 3 makes clear runs three pixels wide that move three to the left with
             // each row: row 0 is clear at x 0 to 2 and 12 to 14, row 1 at 9 to 11.
             if ((x / 3 + y) % 4 == 0) return CLEAR;
             const uint32_t near[] = {0xFFFFFFFFu, 0x01FFFFFFu, 0x00FFFFFEu, 0x00FEFFFFu, 0xFF000000u, 0x00000001u};
             // Every fifth diagonal takes a colour from the table: at x 5, y 0 the index is 5,
             // giving 0x00000001.
             return (x + y) % 5 == 0 ? near[(x + 2 * y) % 6] : 0x80000000u | uint32_t(x * 0x010203 ^ y * 0x302010);
         }},
        {"one pixel", {10, 10, 11, 11}, [](int x, int y) { return x == 10 && y == 10 ? 0xC0123456u : CLEAR; }},
        {"an empty rectangle", {}, [](int, int) { return 0xFF445566u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurntableCache cache;
        const platform::Surface drawn = Picture(c.pixel);
        KeepPicture(cache, 7, drawn, c.rect);
        EXPECT_GT(cache.bytes, 0u);

        // Where the picture is shown, the rectangle held something else before.
        platform::Surface shown = Picture([](int x, int y) { return 0x11000000u + uint32_t(x + y); });
        const std::vector<uint32_t> before = Pixels(shown);
        // No case uses this rectangle, so the comparison below shows that ShowPicture filled it
        // in.
        platform::PixelRect rect{1, 2, 3, 4};
        ASSERT_TRUE(ShowPicture(cache, 7, shown, rect));
        EXPECT_EQ(rect, c.rect);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
                // For the one-pixel case only (10, 10) is inside. For the empty rectangle nothing
                // is, so the whole surface must equal its earlier copy.
                const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                const uint32_t expected = inside ? drawn.Pixels()[y * SIZE + x] : before[y * SIZE + x];
                ASSERT_EQ(shown.Pixels()[y * SIZE + x], expected) << "at " << x << ", " << y;
            }
        EXPECT_FALSE(ShowPicture(cache, 8, shown, rect)) << "a step never kept";
    }
}

TEST(TurntableCache, RefusesAPictureWhosePackedBytesAreDamaged) {
    // Pixels whose x + y divides by 3 are clear, 534 of the 1600, so the packed data holds both
    // kinds.
    const platform::Surface drawn =
        Picture([](int x, int y) { return (x + y) % 3 ? 0xFF000000u | uint32_t(x * 40503 + y) : CLEAR; });
    const platform::PixelRect rect{0, 0, SIZE, SIZE};
    using Damage = std::function<void(TurntablePicture&)>;
    // Each entry spoils one field and leaves the others as they were, so they no longer agree.
    // Taking one from rect.right, for example, claims 39 * 40 = 1560 pixels for data packed from
    // 1600.
    const Damage damages[] = {
        [](TurntablePicture& p) { p.packed.resize(p.packed.size() / 2); },
        [](TurntablePicture& p) { p.packed.assign(p.packed.size(), 0x5A); },
        [](TurntablePicture& p) { p.carPixels += 1; },
        [](TurntablePicture& p) { p.carPixels -= 1; },
        [](TurntablePicture& p) { p.carPixels = 0xFFFFFFFFu; },
        [](TurntablePicture& p) { p.unpackedBytes += 2; },
        [](TurntablePicture& p) { p.rect.right -= 1; },
    };
    for (size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(i);
        // A fresh cache for each damage keeps them from adding up.
        TurntableCache cache;
        KeepPicture(cache, 0, drawn, rect);
        ASSERT_EQ(cache.pictures.count(0), 1u);
        damages[i](cache.pictures.at(0));
        platform::Surface shown = Picture([](int, int) { return CLEAR; });
        platform::PixelRect shownRect;
        EXPECT_FALSE(ShowPicture(cache, 0, shown, shownRect));
    }
}

TEST(TurntableCache, KeepsNoPicturePastItsBoundAndForgetsAllWithANewSetting) {
    const platform::Surface drawn = Picture([](int x, int) { return x < 20 ? 0xFF102030u : CLEAR; });
    TurntableCache cache;
    PassInputs setting;
    setting.Add(1.0f);
    UseSetting(cache, setting);
    KeepPicture(cache, 1, drawn, {0, 0, SIZE, SIZE});
    const size_t one = cache.bytes;
    // Setting the count to the bound by hand stands for a full cache, so that one more picture
    // must be turned down without packing enough to fill it.
    cache.bytes = TURNTABLE_CACHE_BYTES;
    KeepPicture(cache, 2, drawn, {0, 0, SIZE, SIZE});
    EXPECT_EQ(cache.pictures.count(2), 0u);
    // The true count goes back, so that it matches the one picture still kept.
    cache.bytes = one;

    UseSetting(cache, setting);
    EXPECT_EQ(cache.pictures.size(), 1u) << "the same setting keeps its pictures";
    // Add extends the inputs already there, so the setting now holds two values and differs from
    // the one in use.
    setting.Add(2.0f);
    UseSetting(cache, setting);
    EXPECT_TRUE(cache.pictures.empty());
    // The count must fall with the pictures, or forgotten ones would go on using up the bound.
    EXPECT_EQ(cache.bytes, 0u);
}

}  // namespace
