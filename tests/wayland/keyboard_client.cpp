// zephra-wl-keyboard: a virtual keyboard on the compositor's seat with xkbcommon's default
// "us" keymap, driven by commands on standard input (see command_lines.h), keys named by
// their keysym (Escape, Up, space, a, A, KP_8, F11, Shift_L, ...):
//   key NAME     a press and a release
//   down NAME    a press, held until its up
//   up NAME
//   sleep MS
// A key's presses change the modifiers as the keymap says (Shift_L holds Shift, Caps_Lock
// locks), and the seat hears of each change. A keysym the keymap has only on a shifted
// level (A, exclam; KP_8, which the keymap puts under Num Lock) is sent with the modifiers
// that level needs held for as long as the key is.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "command_lines.h"
#include "wayland_globals.h"

namespace {

using wltools::Words;

// Linux key codes are the keymap's codes less this offset.
constexpr xkb_keycode_t EVDEV_OFFSET = 8;

struct Keyboard {
    zwp_virtual_keyboard_v1* device = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    std::set<xkb_keycode_t> held;
    // The modifiers each held key of a shifted level adds, by key code.
    std::map<xkb_keycode_t, xkb_mod_mask_t> levelModifiers;
    xkb_mod_mask_t sentDepressed = 0, sentLatched = 0, sentLocked = 0;
    xkb_layout_index_t sentGroup = 0;
};

struct KeyChoice {
    xkb_keycode_t code = 0;
    xkb_mod_mask_t modifiers = 0;  // what its level needs held
};

bool LevelHas(xkb_keymap* keymap, xkb_keycode_t code, xkb_level_index_t level, xkb_keysym_t wanted) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
    for (int i = 0; i < count; ++i)
        if (syms[i] == wanted) return true;
    return false;
}

// The key that gives the keysym with the fewest modifiers: a key's first level anywhere
// before a shifted level.
bool ChooseKey(xkb_keymap* keymap, xkb_keysym_t wanted, KeyChoice& choice) {
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap), last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t code = first; code <= last; ++code) {
        if (LevelHas(keymap, code, 0, wanted)) {
            choice = {code, 0};
            return true;
        }
    }
    for (xkb_keycode_t code = first; code <= last; ++code) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
        for (xkb_level_index_t level = 1; level < levels; ++level) {
            if (!LevelHas(keymap, code, level, wanted)) continue;
            xkb_mod_mask_t masks[4] = {};
            const size_t count = xkb_keymap_key_get_mods_for_level(keymap, code, 0, level, masks, 4);
            for (size_t i = 0; i < count; ++i) {
                if (masks[i] != 0) {
                    choice = {code, masks[i]};
                    return true;
                }
            }
        }
    }
    return false;
}

void SendModifiersIfChanged(Keyboard& keyboard) {
    xkb_mod_mask_t depressed = xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_DEPRESSED);
    for (const auto& [code, mask] : keyboard.levelModifiers) depressed |= mask;
    const xkb_mod_mask_t latched = xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_LATCHED);
    const xkb_mod_mask_t locked = xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_LOCKED);
    const xkb_layout_index_t group = xkb_state_serialize_layout(keyboard.state, XKB_STATE_LAYOUT_EFFECTIVE);
    if (depressed == keyboard.sentDepressed && latched == keyboard.sentLatched && locked == keyboard.sentLocked &&
        group == keyboard.sentGroup)
        return;
    zwp_virtual_keyboard_v1_modifiers(keyboard.device, depressed, latched, locked, group);
    keyboard.sentDepressed = depressed;
    keyboard.sentLatched = latched;
    keyboard.sentLocked = locked;
    keyboard.sentGroup = group;
}

void Press(Keyboard& keyboard, const KeyChoice& key) {
    keyboard.held.insert(key.code);
    if (key.modifiers) keyboard.levelModifiers[key.code] = key.modifiers;
    xkb_state_update_key(keyboard.state, key.code, XKB_KEY_DOWN);
    SendModifiersIfChanged(keyboard);
    zwp_virtual_keyboard_v1_key(keyboard.device, wltools::NowMilliseconds(), key.code - EVDEV_OFFSET,
                                WL_KEYBOARD_KEY_STATE_PRESSED);
}

void Release(Keyboard& keyboard, const KeyChoice& key) {
    zwp_virtual_keyboard_v1_key(keyboard.device, wltools::NowMilliseconds(), key.code - EVDEV_OFFSET,
                                WL_KEYBOARD_KEY_STATE_RELEASED);
    keyboard.held.erase(key.code);
    keyboard.levelModifiers.erase(key.code);
    xkb_state_update_key(keyboard.state, key.code, XKB_KEY_UP);
    SendModifiersIfChanged(keyboard);
}

std::string Perform(Keyboard& keyboard, const Words& words) {
    if (words[0] != "key" && words[0] != "down" && words[0] != "up") return "unknown command " + words[0];
    if (words.size() != 2) return "usage: " + words[0] + " KEYSYM";
    xkb_keysym_t keysym = xkb_keysym_from_name(words[1].c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) keysym = xkb_keysym_from_name(words[1].c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol) return "no keysym is called " + words[1];
    KeyChoice key;
    if (!ChooseKey(keyboard.keymap, keysym, key)) return "the keymap has no key for " + words[1];
    const bool down = keyboard.held.count(key.code) > 0;
    if (words[0] == "up") {
        if (!down) return words[1] + " is not down";
        Release(keyboard, key);
    } else if (down) {
        return words[1] + " is down already";
    } else if (words[0] == "down") {
        Press(keyboard, key);
    } else {
        Press(keyboard, key);
        Release(keyboard, key);
    }
    return {};
}

// The keymap goes to the compositor as a sealed memory file holding its text and the
// terminating zero.
void UploadKeymap(const Keyboard& keyboard) {
    char* text = xkb_keymap_get_as_string(keyboard.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) wltools::Die("xkbcommon could not write the keymap out");
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("zephra-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) wltools::Die("no memory file for the keymap");
    for (size_t done = 0; done < size;) {
        const ssize_t written = write(fd, text + done, size - done);
        if (written <= 0) wltools::Die("could not write the keymap to its memory file");
        done += static_cast<size_t>(written);
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    zwp_virtual_keyboard_v1_keymap(keyboard.device, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    close(fd);
    std::free(text);
}

// sway gives the seat a keyboard, and clients their wl_keyboard, only on the device's first
// event, which is then lost to them: a change of a modifier that no key of the keymap
// uses is that event, so the first real key arrives.
void AnnounceToSeat(Keyboard& keyboard, wl_display* display) {
    const xkb_mod_index_t unused = xkb_keymap_mod_get_index(keyboard.keymap, "Mod3");
    if (unused == XKB_MOD_INVALID) wltools::Die("the keymap has no Mod3");
    zwp_virtual_keyboard_v1_modifiers(keyboard.device, 0, 0, 1u << unused, 0);
    zwp_virtual_keyboard_v1_modifiers(keyboard.device, 0, 0, 0, 0);
    if (wl_display_roundtrip(display) < 0) wltools::Die("the compositor closed the connection");
}

}  // namespace

int main() {
    wltools::Globals globals;
    wltools::Connect(globals);
    if (!globals.keyboardManager) wltools::Die("the compositor offers no virtual keyboards");
    if (!globals.seat) wltools::Die("the compositor announced no seat");
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) wltools::Die("no xkbcommon context");
    const xkb_rule_names names = {nullptr, nullptr, "us", nullptr, nullptr};
    Keyboard keyboard;
    keyboard.keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keyboard.keymap) wltools::Die("xkbcommon could not compile the us keymap");
    keyboard.state = xkb_state_new(keyboard.keymap);
    keyboard.device = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboardManager, globals.seat);
    UploadKeymap(keyboard);
    AnnounceToSeat(keyboard, globals.display);
    const int status =
        wltools::RunCommands(globals.display, [&](const Words& words) { return Perform(keyboard, words); });
    zwp_virtual_keyboard_v1_destroy(keyboard.device);
    wl_display_roundtrip(globals.display);
    wl_display_disconnect(globals.display);
    xkb_state_unref(keyboard.state);
    xkb_keymap_unref(keyboard.keymap);
    xkb_context_unref(context);
    return status;
}
