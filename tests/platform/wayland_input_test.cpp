// The Wayland backend's input tables: where a picture takes the pointer, and the key codes
// its key symbols give, the keypad's whatever the Num Lock state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input_region.h"
#include "keys_wayland.h"
#include "platform/keys.h"

namespace {

using platform::PixelRect;
using platform::wayland::SolidRectangles;

constexpr uint32_t CLEAR = 0x00FFFFFF, SOLID = 0xFF204060, EDGE = 0x80FFFFFE;

// A picture from rows of characters: '.' see-through white, '#' solid, '+' a half-covered
// pixel that is nearly white.
std::vector<uint32_t> Picture(const std::vector<std::string>& rows) {
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows)
        for (char c : row) pixels.push_back(c == '#' ? SOLID : c == '+' ? EDGE : CLEAR);
    return pixels;
}

struct RegionCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<PixelRect> expected;
};

TEST(WaylandInputRegion, CoversExactlyTheSolidPixelsInBands) {
    const RegionCase cases[] = {
        {"all clear", {"....", "...."}, {}},
        {"all solid: one band", {"###", "###", "###"}, {{0, 0, 3, 3}}},
        {"runs repeated below widen their band",
         {".##.#", ".##.#", "#...."},
         {{1, 0, 3, 2}, {4, 0, 5, 2}, {0, 2, 1, 3}}},
        {"a gap row starts a new band", {"##", "..", "##"}, {{0, 0, 2, 1}, {0, 2, 2, 3}}},
        {"edge pixels count, whatever their alpha", {"+..", "..#"}, {{0, 0, 1, 1}, {2, 1, 3, 2}}},
        {"a run to the right edge", {"..##"}, {{2, 0, 4, 1}}},
        {"same count of runs at other places", {"#.", ".#"}, {{0, 0, 1, 1}, {1, 1, 2, 2}}},
    };
    for (const RegionCase& c : cases) {
        const std::vector<uint32_t> pixels = Picture(c.rows);
        const int width = int(c.rows[0].size()), height = int(c.rows.size());
        EXPECT_EQ(SolidRectangles(pixels.data(), width, height, width * 4), c.expected) << c.name;
    }
}

TEST(WaylandInputRegion, ReadsRowsByTheirPitch) {
    // Two rows of three pixels, each row padded to five; the padding is solid and unread.
    const std::vector<uint32_t> pixels{CLEAR, SOLID, CLEAR, SOLID, SOLID, SOLID, CLEAR, CLEAR, SOLID, SOLID};
    EXPECT_EQ(SolidRectangles(pixels.data(), 3, 2, 5 * 4), (std::vector<PixelRect>{{1, 0, 2, 1}, {0, 1, 1, 2}}));
}

TEST(WaylandKeys, KeySymbolsGiveTheProgramsCodes) {
    namespace key = platform::key;
    const struct {
        xkb_keysym_t symbol;
        unsigned expected;
    } cases[] = {
        {XKB_KEY_a, 'A'},
        {XKB_KEY_E, 'E'},
        {XKB_KEY_1, '1'},
        {XKB_KEY_F9, key::F1 + 8},
        {XKB_KEY_F11, key::F11},
        {XKB_KEY_Escape, key::Escape},
        {XKB_KEY_space, key::Space},
        {XKB_KEY_Up, key::Up},
        {XKB_KEY_ISO_Left_Tab, key::Tab},  // Shift+Tab
        // The keypad with Num Lock on, and the same keys with it off.
        {XKB_KEY_KP_8, key::Numpad8},
        {XKB_KEY_KP_Up, key::Numpad8},
        {XKB_KEY_KP_5, key::Numpad5},
        {XKB_KEY_KP_Begin, key::Numpad5},
        {XKB_KEY_KP_0, key::Numpad0},
        {XKB_KEY_KP_Insert, key::Numpad0},
        {XKB_KEY_KP_Home, key::Numpad7},
        {XKB_KEY_KP_Page_Down, key::Numpad3},
        {XKB_KEY_KP_Add, key::Add},
        {XKB_KEY_KP_Subtract, key::Subtract},
        {XKB_KEY_KP_Enter, key::Return},
        {XKB_KEY_dead_acute, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::wayland::VirtualKeyOf(c.symbol), c.expected) << "key symbol 0x" << std::hex << c.symbol;
}

}  // namespace
