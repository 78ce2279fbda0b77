/*
 * Turns one xkbcommon key symbol into the program's key code, with 0 as the answer for a symbol
 * that has none. The contiguous runs (letters, digits, F1 to F12) are worked out by offset, the
 * keypad's digits and decimal key go through a table, and the rest through a switch. No state is
 * kept, so the same symbol gives the same code at each call.
 */
#include "keys_wayland.h"

#include "platform/keys.h"

namespace platform::wayland {

namespace {

// Scans the table for either symbol of a key: KP_Up and KP_8 both stop at the row for Numpad8. The
// 0 at the end lets the caller go on to its switch, where KP_Enter and the keypad's operators are.
unsigned KeypadKey(xkb_keysym_t symbol) {
    struct Entry {
        xkb_keysym_t digit, without;  // with Num Lock on, and off
        unsigned key;
    };
    static constexpr Entry table[] = {
        {XKB_KEY_KP_0, XKB_KEY_KP_Insert, key::Numpad0},       {XKB_KEY_KP_1, XKB_KEY_KP_End, key::Numpad1},
        {XKB_KEY_KP_2, XKB_KEY_KP_Down, key::Numpad2},         {XKB_KEY_KP_3, XKB_KEY_KP_Page_Down, key::Numpad3},
        {XKB_KEY_KP_4, XKB_KEY_KP_Left, key::Numpad4},         {XKB_KEY_KP_5, XKB_KEY_KP_Begin, key::Numpad5},
        {XKB_KEY_KP_6, XKB_KEY_KP_Right, key::Numpad6},        {XKB_KEY_KP_7, XKB_KEY_KP_Home, key::Numpad7},
        {XKB_KEY_KP_8, XKB_KEY_KP_Up, key::Numpad8},           {XKB_KEY_KP_9, XKB_KEY_KP_Page_Up, key::Numpad9},
        {XKB_KEY_KP_Decimal, XKB_KEY_KP_Delete, key::Decimal},
    };
    for (const Entry& entry : table)
        if (symbol == entry.digit || symbol == entry.without) return entry.key;
    return 0;
}

}  // namespace

unsigned VirtualKeyOf(xkb_keysym_t symbol) {
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return unsigned('A' + (symbol - XKB_KEY_a));
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z) return unsigned('A' + (symbol - XKB_KEY_A));
    if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return unsigned('0' + (symbol - XKB_KEY_0));
    // xkbcommon numbers F1 to F12 in sequence, and the codes from key::F1 on must do so too: F5 is
    // 4 past F1 and gives key::F1 + 4.
    if (symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F12) return key::F1 + unsigned(symbol - XKB_KEY_F1);
    if (const unsigned keypad = KeypadKey(symbol)) return keypad;
    switch (symbol) {
    case XKB_KEY_BackSpace: return key::Back;
    case XKB_KEY_Tab:
    // Shift with Tab usually arrives as ISO_Left_Tab, not Tab.
    case XKB_KEY_ISO_Left_Tab: return key::Tab;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return key::Return;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return key::Shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return key::Control;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R: return key::Alt;
    case XKB_KEY_Escape: return key::Escape;
    case XKB_KEY_space: return key::Space;
    case XKB_KEY_Page_Up: return key::PageUp;
    case XKB_KEY_Page_Down: return key::PageDown;
    case XKB_KEY_End: return key::End;
    case XKB_KEY_Home: return key::Home;
    case XKB_KEY_Left: return key::Left;
    case XKB_KEY_Up: return key::Up;
    case XKB_KEY_Right: return key::Right;
    case XKB_KEY_Down: return key::Down;
    case XKB_KEY_Insert: return key::Insert;
    case XKB_KEY_Delete: return key::Delete;
    case XKB_KEY_KP_Multiply: return key::Multiply;
    case XKB_KEY_KP_Add: return key::Add;
    case XKB_KEY_KP_Subtract: return key::Subtract;
    case XKB_KEY_KP_Divide: return key::Divide;
    case XKB_KEY_Num_Lock: return key::NumLock;
    default: return 0;
    }
}

}  // namespace platform::wayland
