// What a control draws with: elements (a texture picture and a font, each with a colour
// for every drawing state) and the colour blending between states.
#pragma once

#include <array>
#include <cstdint>

namespace widgets {

// Drawing states of a control, indexing every element's colours.
enum ControlState {
    STATE_NORMAL = 0,
    STATE_DISABLED = 1,
    STATE_HIDDEN = 2,
    STATE_FOCUS = 3,
    STATE_MOUSEOVER = 4,
    STATE_PRESSED = 5,
    MAX_CONTROL_STATES = 6
};

// Text formats: a horizontal and a vertical placement, optionally word-wrapped.
enum TextFormat : uint32_t {
    TEXT_LEFT = 0x0,
    TEXT_TOP = 0x0,
    TEXT_CENTER = 0x1,
    TEXT_RIGHT = 0x2,
    TEXT_VCENTER = 0x4,
    TEXT_BOTTOM = 0x8,
    TEXT_WORDBREAK = 0x10,
};

constexpr uint32_t COLOR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOR_CLEAR = 0x00FFFFFF;

// In dialog pixels: left and top inside, right and bottom outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

struct FloatColor {
    float a = 0, r = 0, g = 0, b = 0;
};

FloatColor ToFloatColor(uint32_t argb);
uint32_t ToArgb(const FloatColor& color);

// One colour per state and the colour currently shown, which moves toward a state's.
struct BlendColor {
    std::array<uint32_t, MAX_CONTROL_STATES> States{};
    FloatColor Current;

    // Every state gets the default; disabled and hidden get theirs.
    void Init(uint32_t defaultColor, uint32_t disabledColor = 0xC8808080, uint32_t hiddenColor = 0);
    // Each channel moves toward the state's colour by 1 − rate^(30 × elapsed); rate 0
    // jumps there. Returns true while the shown colour still differs from the state's.
    bool Blend(int state, float elapsed, float rate = 0.7f);
    uint32_t Shown() const { return ToArgb(Current); }
};

struct CElement {
    int iTexture = 0;  // texture slot of the registry
    int iFont = 0;     // font slot of the registry
    uint32_t dwTextFormat = TEXT_CENTER | TEXT_VCENTER;
    Rect rcTexture;    // in texels
    int m_bInstantColor = 0;
    BlendColor TextureColor;
    BlendColor FontColor;

    // All six texture colours become the colour, then disabled and hidden become clear.
    void SetTexture(int texture, const Rect& rect, uint32_t color = COLOR_WHITE);
    // All six font colours become the colour, then disabled becomes 0xC8808080 and hidden clear.
    void SetFont(int font, uint32_t color = COLOR_WHITE, uint32_t textFormat = TEXT_CENTER | TEXT_VCENTER);
    // The shown colours jump to the normal state's.
    void Refresh();
};

}  // namespace widgets
