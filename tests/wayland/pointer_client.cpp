// zephra-wl-pointer: a virtual pointer on the compositor's seat, driven by commands on
// standard input (see command_lines.h):
//   move-abs X Y           to X, Y of the first output, in the compositor's layout units
//   move-rel DX DY         by DX, DY
//   press BUTTON           BUTTON: left, middle, right, side, extra or a Linux button code
//   release BUTTON
//   click BUTTON           a press and a release, each its own frame
//   scroll AXIS STEPS      AXIS: vertical (positive: down) or horizontal; wheel clicks
//   sleep MS
// Every command is one frame of pointer events.
#include <linux/input-event-codes.h>

#include <cstdio>
#include <cstring>

#include "command_lines.h"
#include "wayland_globals.h"

namespace {

using wltools::ParseInteger;
using wltools::Words;

// What one wheel click scrolls, as libinput reports a mouse wheel.
constexpr double WHEEL_STEP = 15.0;

struct NamedButton {
    const char* name;
    uint32_t code;
};
constexpr NamedButton BUTTONS[] = {
    {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}, {"side", BTN_SIDE}, {"extra", BTN_EXTRA}};

bool ParseButton(const std::string& text, uint32_t& code) {
    for (const NamedButton& button : BUTTONS) {
        if (text == button.name) {
            code = button.code;
            return true;
        }
    }
    long number = 0;
    if (!ParseInteger(text, number) || number < BTN_MISC || number > BTN_GEAR_UP) return false;
    code = static_cast<uint32_t>(number);
    return true;
}

struct Pointer {
    zwlr_virtual_pointer_v1* device = nullptr;
    int32_t width = 0, height = 0;  // the extent of absolute motion
};

std::string MoveAbsolute(const Pointer& pointer, const Words& words) {
    long x = 0, y = 0;
    if (words.size() != 3 || !ParseInteger(words[1], x) || !ParseInteger(words[2], y)) return "usage: move-abs X Y";
    if (x < 0 || y < 0 || x > pointer.width || y > pointer.height)
        return "outside the output of " + std::to_string(pointer.width) + "x" + std::to_string(pointer.height);
    zwlr_virtual_pointer_v1_motion_absolute(pointer.device, wltools::NowMilliseconds(), static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y), static_cast<uint32_t>(pointer.width),
                                            static_cast<uint32_t>(pointer.height));
    return {};
}

std::string MoveRelative(const Pointer& pointer, const Words& words) {
    long dx = 0, dy = 0;
    if (words.size() != 3 || !ParseInteger(words[1], dx) || !ParseInteger(words[2], dy)) return "usage: move-rel DX DY";
    zwlr_virtual_pointer_v1_motion(pointer.device, wltools::NowMilliseconds(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    return {};
}

void SendButton(const Pointer& pointer, uint32_t code, wl_pointer_button_state state) {
    zwlr_virtual_pointer_v1_button(pointer.device, wltools::NowMilliseconds(), code, state);
}

std::string Button(const Pointer& pointer, const Words& words) {
    uint32_t code = 0;
    if (words.size() != 2 || !ParseButton(words[1], code))
        return "usage: " + words[0] + " left|middle|right|side|extra|CODE";
    if (words[0] == "click") {
        SendButton(pointer, code, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer.device);
        SendButton(pointer, code, WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        SendButton(pointer, code,
                   words[0] == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }
    return {};
}

std::string Scroll(const Pointer& pointer, const Words& words) {
    long steps = 0;
    if (words.size() != 3 || (words[1] != "vertical" && words[1] != "horizontal") || !ParseInteger(words[2], steps) ||
        steps == 0)
        return "usage: scroll vertical|horizontal STEPS (not 0)";
    const auto axis = words[1] == "vertical" ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    zwlr_virtual_pointer_v1_axis_source(pointer.device, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer.device, wltools::NowMilliseconds(), axis,
                                          wl_fixed_from_double(WHEEL_STEP * static_cast<double>(steps)),
                                          static_cast<int32_t>(steps));
    return {};
}

std::string Perform(const Pointer& pointer, const Words& words) {
    std::string error;
    if (words[0] == "move-abs") {
        error = MoveAbsolute(pointer, words);
    } else if (words[0] == "move-rel") {
        error = MoveRelative(pointer, words);
    } else if (words[0] == "press" || words[0] == "release" || words[0] == "click") {
        error = Button(pointer, words);
    } else if (words[0] == "scroll") {
        error = Scroll(pointer, words);
    } else {
        return "unknown command " + words[0];
    }
    if (error.empty()) zwlr_virtual_pointer_v1_frame(pointer.device);
    return error;
}

}  // namespace

int main() {
    wltools::Globals globals;
    wltools::Connect(globals);
    if (!globals.pointerManager) wltools::Die("the compositor offers no virtual pointers");
    if (!globals.output || globals.outputWidth <= 0) wltools::Die("the compositor announced no output with a size");
    Pointer pointer;
    pointer.width = globals.outputWidth;
    pointer.height = globals.outputHeight;
    // Mapped to the first output, absolute motion is in that output's units wherever it
    // sits in the layout.
    pointer.device = globals.pointerManagerVersion >= 2
                         ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(
                               globals.pointerManager, globals.seat, globals.output)
                         : zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointerManager, globals.seat);
    const int status =
        wltools::RunCommands(globals.display, [&](const Words& words) { return Perform(pointer, words); });
    zwlr_virtual_pointer_v1_destroy(pointer.device);
    wl_display_roundtrip(globals.display);
    wl_display_disconnect(globals.display);
    return status;
}
