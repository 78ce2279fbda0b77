// The skin every dialog gets when it is attached: the three skin textures, the font and
// the default elements of every control kind.
#pragma once

#include <cstdint>

namespace widgets {

class CDialog;

constexpr const char* SKIN_TEXTURE_FILES[3] = {"UI/pomly_ctrls_zephra.png", "UI/pomly_ctrls_2.png",
                                               "UI/pomly_ctrls_3.png"};
constexpr const char* SKIN_FONT_FACE = "Verdana";
constexpr int SKIN_FONT_HEIGHT = 16;
constexpr int SKIN_FONT_WEIGHT = 400;

// Edit boxes' colours for their text, selected text and its background, and the caret.
constexpr uint32_t SKIN_EDIT_TEXT = 0xFF050505;
constexpr uint32_t SKIN_EDIT_SELECTED_TEXT = 0xFFFAFAFA;
constexpr uint32_t SKIN_EDIT_SELECTED_BACK = 0xFF28325C;
constexpr uint32_t SKIN_EDIT_CARET = 0xFF000000;

void ApplySkin(CDialog& dialog);

}  // namespace widgets
