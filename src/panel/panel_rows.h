// One control of the panel as its layout gives it: kind, place, page, pictures and flags.
#pragma once

#include <cstdint>

#include "widgets/dialog.h"

namespace panel_rows {

// How an element gets its picture: the skin's as it stands, only its texel rectangle
// replaced (keeping the skin's slot and colours), or a texture slot of its own in white.
enum class Look { Skin, RectOnly, Texture };

struct ElementLook {
    Look look = Look::Skin;
    int slot = 0;
    widgets::Rect texels{};
    uint32_t normalColor = 0;  // when not 0, the texture colour of the normal state
};

constexpr ElementLook Skin() { return {}; }
constexpr ElementLook RectOnly(int l, int t, int r, int b) { return {Look::RectOnly, 0, {l, t, r, b}}; }
constexpr ElementLook Tex(int slot, int l, int t, int r, int b, uint32_t normal = 0) {
    return {Look::Texture, slot, {l, t, r, b}, normal};
}

enum Flags : unsigned {
    LATCH = 1,
    CHECKED = 2,
    SQUARE_BOX = 4,
    INSTANT_COLOR = 8,
    DISABLED = 16,
    HIDDEN = 32,
};

struct Row {
    int id;
    int kind;  // widgets::ControlType
    int page;
    int x, y, width, height;
    ElementLook element0 = Skin();
    ElementLook element1 = Skin();
    unsigned flags = 0;
    float reals[4] = {};  // gauges: centre x, centre y, pivot, scale
};

// Creates the control on the dialog.
void Add(widgets::CDialog& dialog, const Row& row);

}  // namespace panel_rows
