/*
 * Gives a dialog its default look by filling its texture and font slots and registering one
 * element per control part. The rows of a constant table hold picture, text format and texture
 * colours, while font colours are chosen by control type and index. MakeElement joins the two into
 * a CElement, and ApplySkin hands each result to the dialog. Edit box borders are added in a
 * separate loop because they differ only in index.
 */
#include "widgets/skin.h"

#include <array>

#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace widgets {
namespace {

constexpr uint32_t WHITE = COLOR_WHITE;
// White with zero alpha, so a blend between this and WHITE changes only the alpha and does not
// pass through darker colours.
constexpr uint32_t CLEAR = COLOR_CLEAR;

struct SkinElement {
    int controlType, index, texture;
    uint32_t textFormat;
    Rect rect;
    std::array<uint32_t, MAX_CONTROL_STATES> textureColors;
};

// Texture colours and font colours per state: normal, disabled, hidden, focus, mouse-over, pressed.
constexpr uint32_t STATIC_FONT[6] = {0xFA000000, 0xC8000000, CLEAR, 0xFFFAFAFA, 0xFFFAFAFA, 0xFFFAFAFA};
// A disabled button keeps its near-white text and only loses alpha, where the lists below turn
// grey.
constexpr uint32_t BUTTON_FONT[6] = {0xFFFEFEFE, 0xC8FEFEFE, CLEAR, 0xFFFEFEFE, 0xFFFEFEFE, 0xFFFEFEFE};
constexpr uint32_t PLAIN_FONT[6] = {0xFFFEFEFE, 0xC8808080, CLEAR, 0xFFFEFEFE, 0xFFFEFEFE, 0xFFFEFEFE};
// Light on the dark field in every state, the pointer over it and a press included.
constexpr uint32_t COMBO_FONT[6] = {0xFFFAFAFA, 0xC8808080, CLEAR, 0xFFFAFAFA, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr uint32_t LIGHT_FONT[6] = {0xFFFAFAFA, 0xC8808080, CLEAR, 0xFFFAFAFA, 0xFFFAFAFA, 0xFFFAFAFA};
constexpr uint32_t DARK_FONT[6] = {0xFF000000, 0xC8808080, CLEAR, 0xFF000000, 0xFF000000, 0xFF000000};
// The three lists differ in the disabled state: SOLID vanishes, SHOWN_DISABLED stays as it is and
// GREYED darkens.
constexpr std::array<uint32_t, 6> SOLID = {WHITE, CLEAR, CLEAR, WHITE, WHITE, WHITE};
constexpr std::array<uint32_t, 6> SHOWN_DISABLED = {WHITE, WHITE, CLEAR, WHITE, WHITE, WHITE};
constexpr std::array<uint32_t, 6> GREYED = {WHITE, 0xFFC8C8C8, CLEAR, WHITE, WHITE, WHITE};

// The index in each row is the part number its control draws by; for the scroll bar 0 to 3 are
// track, up arrow, down arrow and thumb, as its Render expects. Rectangles of a single texel give
// a flat fill when stretched. The scroll bar's track and thumb use the same texels as slider parts
// 0 and 1, so a change to that picture shows in both controls.
constexpr SkinElement SKIN[] = {
    {CONTROL_STATIC, 0, 0, 0x5, {0, 0, 0, 0}, std::array<uint32_t, 6>{}},
    {CONTROL_BUTTON, 0, 0, 0x4, {3, 57, 14, 68}, std::array<uint32_t, 6>{WHITE, WHITE, 0xFFFEFEFE, WHITE, WHITE, WHITE}},
    {CONTROL_BUTTON, 1, 0, 0x4, {30, 57, 41, 68}, SOLID},
    {CONTROL_IMAGE, 0, 0, 0x4, {0, 266, 1, 267}, SHOWN_DISABLED},
    {CONTROL_GAUGE, 0, 0, 0x4, {0, 266, 1, 267}, SHOWN_DISABLED},
    {CONTROL_COMBOBOX, 0, 0, 0x5, {1, 85, 2, 86}, std::array<uint32_t, 6>{0x96C8C8C8, 0x46C8C8C8, CLEAR, 0xAAE6E6E6, WHITE, WHITE}},
    {CONTROL_COMBOBOX, 1, 0, 0x5, {0, 404, 20, 424}, std::array<uint32_t, 6>{0x96FAFAFA, 0x46FAFAFA, CLEAR, 0xC8FAFAFA, WHITE, 0xFF969696}},
    {CONTROL_COMBOBOX, 2, 0, 0x0, {1, 90, 2, 91}, SOLID},
    // Where the skin texture draws the highlight (the texels below are the altimeter's pivot).
    {CONTROL_COMBOBOX, 3, 0, 0x0, {8, 85, 11, 94}, SOLID},
    {CONTROL_SLIDER, 0, 0, 0x0, {243, 144, 265, 155}, std::array<uint32_t, 6>{0x96FFFFFF, 0x46FFFFFF, CLEAR, 0xC8FFFFFF, WHITE, WHITE}},
    {CONTROL_SLIDER, 1, 0, 0x0, {44, 386, 62, 429}, SOLID},
    {CONTROL_EDITBOX, 0, 1, 0x4, {1, 85, 2, 86}, SOLID},
    {CONTROL_SCROLLBAR, 0, 0, 0x0, {243, 144, 265, 155}, GREYED},
    {CONTROL_SCROLLBAR, 1, 0, 0x0, {243, 124, 265, 144}, GREYED},
    {CONTROL_SCROLLBAR, 2, 0, 0x0, {243, 155, 265, 176}, GREYED},
    {CONTROL_SCROLLBAR, 3, 0, 0x0, {44, 386, 62, 429}, SOLID},
};

// The returned pointer refers to a constant list of six colours, one per state, and stays valid
// for the whole run. Only the combo box looks at the index: part 2 gets dark text, part 3 light
// text and the others COMBO_FONT. Sliders and scroll bars fall to the default.
const uint32_t* FontColors(int controlType, int index) {
    switch (controlType) {
    case CONTROL_STATIC: return STATIC_FONT;
    case CONTROL_BUTTON: return BUTTON_FONT;
    case CONTROL_COMBOBOX: return index == 2 ? DARK_FONT : index == 3 ? LIGHT_FONT : COMBO_FONT;
    case CONTROL_EDITBOX: return DARK_FONT;
    case CONTROL_IMAGE: case CONTROL_GAUGE: return PLAIN_FONT;
    default: return LIGHT_FONT;
    }
}

CElement MakeElement(const SkinElement& skin) {
    CElement element;
    element.iTexture = skin.texture;
    element.iFont = 0;
    element.dwTextFormat = skin.textFormat;
    element.rcTexture = skin.rect;
    const uint32_t* fonts = FontColors(skin.controlType, skin.index);
    for (int state = 0; state < MAX_CONTROL_STATES; ++state) {
        element.TextureColor.States[size_t(state)] = skin.textureColors[size_t(state)];
        element.FontColor.States[size_t(state)] = fonts[state];
    }
    // The shown colours start at the hidden state's, so the first blends fade a part in from
    // there. A part whose hidden colour is clear appears gradually.
    element.TextureColor.Current = ToFloatColor(skin.textureColors[STATE_HIDDEN]);
    element.FontColor.Current = ToFloatColor(fonts[STATE_HIDDEN]);
    return element;
}

}  // namespace

void ApplySkin(CDialog& dialog) {
    // Without resources the textures and fonts are skipped, but the elements are still registered,
    // since they hold only slot numbers.
    if (CWidgetResources* resources = dialog.Resources()) {
        for (int slot = 0; slot < 3; ++slot) resources->SetTexture(slot, SKIN_TEXTURE_FILES[slot]);
        resources->SetFont(0, SKIN_FONT_FACE, SKIN_FONT_HEIGHT, SKIN_FONT_WEIGHT);
        resources->SetFont(SKIN_SMALL_FONT, SKIN_FONT_FACE, SKIN_SMALL_FONT_HEIGHT, SKIN_FONT_WEIGHT);
    }
    // Only an element index past 63 fails, and the skin's are all below it.
    for (const SkinElement& skin : SKIN)
        platform::IgnoreResult(dialog.SetDefaultElement(skin.controlType, skin.index, MakeElement(skin)));
    // The eight border pieces of an edit box share one picture.
    SkinElement border{CONTROL_EDITBOX, 1, 1, 0x4, {0, 80, 1, 81}, SOLID};
    // Starts at 1 because index 0, the edit box's field, already comes from the table.
    for (int piece = 1; piece <= 8; ++piece) {
        border.index = piece;
        platform::IgnoreResult(dialog.SetDefaultElement(CONTROL_EDITBOX, piece, MakeElement(border)));
    }
}

}  // namespace widgets
