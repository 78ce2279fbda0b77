// The skin every dialog gets when it is attached: the three skin textures, the font and
// the default elements of every control kind. (Edit boxes keep their own colours for the
// selection and the caret; the program sets their text colour.)
#pragma once

namespace widgets {

class CDialog;

constexpr const char* SKIN_TEXTURE_FILES[3] = {"UI/pomly_ctrls_zephra.png", "UI/pomly_ctrls_2.png",
                                               "UI/pomly_ctrls_3.png"};
constexpr const char* SKIN_FONT_FACE = "Verdana";
constexpr int SKIN_FONT_HEIGHT = 16;
constexpr int SKIN_FONT_WEIGHT = 400;
// A second font slot for small print: labels under tight space, numbers in narrow fields, tooltips.
constexpr int SKIN_SMALL_FONT = 1;
constexpr int SKIN_SMALL_FONT_HEIGHT = 12;

void ApplySkin(CDialog& dialog);

}  // namespace widgets
