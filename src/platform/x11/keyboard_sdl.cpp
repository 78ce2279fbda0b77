// The program's key codes from SDL's: letters, digits, function and editing keys, and the
// keypad read by the real Num Lock light.
#include "window_x11.h"

#include "platform/keys.h"
#include "platform/numlock.h"

namespace platform::x11 {

namespace {

unsigned KeypadKey(SDL_Keycode code, bool numLock) {
    struct KeypadEntry {
        SDL_Keycode code;
        unsigned withNumLock, withoutNumLock;
    };
    static constexpr KeypadEntry table[] = {
        {SDLK_KP_0, key::Numpad0, key::Insert},      {SDLK_KP_1, key::Numpad1, key::End},
        {SDLK_KP_2, key::Numpad2, key::Down},        {SDLK_KP_3, key::Numpad3, key::PageDown},
        {SDLK_KP_4, key::Numpad4, key::Left},        {SDLK_KP_5, key::Numpad5, key::Clear},
        {SDLK_KP_6, key::Numpad6, key::Right},       {SDLK_KP_7, key::Numpad7, key::Home},
        {SDLK_KP_8, key::Numpad8, key::Up},          {SDLK_KP_9, key::Numpad9, key::PageUp},
        {SDLK_KP_PERIOD, key::Decimal, key::Delete},
    };
    for (const KeypadEntry& entry : table)
        if (entry.code == code) return numLock ? entry.withNumLock : entry.withoutNumLock;
    return 0;
}

}  // namespace

unsigned VirtualKey(const SDL_Keysym& keysym) {
    const SDL_Keycode code = keysym.sym;
    if (code >= SDLK_a && code <= SDLK_z) return unsigned('A' + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return unsigned('0' + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return key::F1 + unsigned(code - SDLK_F1);
    if ((code >= SDLK_KP_1 && code <= SDLK_KP_0) || code == SDLK_KP_PERIOD)
        // The keypad's meaning follows the real Num Lock light, which SDL does not track
        // when another program switches it.
        return KeypadKey(code, IsNumLockOn());
    switch (code) {
    case SDLK_BACKSPACE: return key::Back;
    case SDLK_TAB: return key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key::Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return key::Control;
    case SDLK_LALT:
    case SDLK_RALT: return key::Alt;
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_SPACE: return key::Space;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    case SDLK_KP_MULTIPLY: return key::Multiply;
    case SDLK_KP_PLUS: return key::Add;
    case SDLK_KP_MINUS: return key::Subtract;
    case SDLK_KP_DIVIDE: return key::Divide;
    case SDLK_NUMLOCKCLEAR: return key::NumLock;
    default: return 0;
    }
}

}  // namespace platform::x11
