// zephra-wl-target: a plain native window for the tests, an xdg-shell toplevel of one solid
// colour and a fixed size (which makes sway float it), that reports on standard output,
// one line each:
//   ready                       the window is mapped with its colour
//   enter X Y / leave           the pointer comes over it, at X, Y, or leaves
//   press BUTTON X Y            a button goes down at X, Y (surface coordinates); BUTTON is
//   release BUTTON X Y          left, middle, right or the Linux code
//   scroll vertical|horizontal VALUE
//   focus / unfocus             the keyboard comes or goes
//   key down|up KEYSYM MODS     MODS: the active modifiers' names joined by +, or "none"
//   closed                      the compositor asked it to close; the program ends
// Usage: zephra-wl-target [--size WxH] [--colour RRGGBB] [--title TEXT] [--app-id ID]
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wayland_globals.h"

namespace {

// The colour is a bare RRGGBB value; SolidBuffer fills in the top byte.
struct Options {
    int width = 200, height = 150;
    uint32_t colour = 0x3060c0;
    std::string title = "zephra-wl-target", appId = "zephra-wl-target";
};

// Handed to the listeners as their user data, so the one record in main must stay at its address
// while events are dispatched. The pointer handlers keep the position in it, the keyboard handlers
// the keymap and its state, and SurfaceConfigure and ToplevelClose set the two flags.
struct Target {
    wltools::Globals globals;
    Options options;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The position from the latest enter or motion event. Button events carry none, so
    // PointerButton reports this one.
    double pointerX = 0, pointerY = 0;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    bool ready = false, closed = false;
};

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::putchar('\n');
    // Standard output is fully buffered when it is a pipe, so without the flush a test waiting for
    // "ready" would see nothing until the buffer filled or the program ended.
    std::fflush(stdout);
}

std::string ButtonName(uint32_t code) {
    switch (code) {
    case BTN_LEFT: return "left";
    case BTN_RIGHT: return "right";
    case BTN_MIDDLE: return "middle";
    default: return std::to_string(code);
    }
}

// --- the picture ---

wl_buffer* SolidBuffer(wl_shm* shm, int width, int height, uint32_t colour) {
    // Four bytes a pixel: the default 200 by 150 gives a stride of 800 and a size of 120000 bytes,
    // or 30000 words. ParseOptions caps both sides at 8192, so the size is at most 268435456 and
    // fits the int32_t that wl_shm_create_pool takes.
    const int stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("zephra-target", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) wltools::Die("no memory file for the picture");
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) wltools::Die("could not map the picture");
    auto* words = static_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < size / 4; ++i) words[i] = 0xff000000u | colour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The pool and the descriptor can go at once: the buffer keeps the pool's memory alive, and
    // libwayland duplicated the descriptor when the request was made.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// --- the pointer ---

void PointerEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& target = *static_cast<Target*>(data);
    target.pointerX = wl_fixed_to_double(x);
    target.pointerY = wl_fixed_to_double(y);
    Report("enter %.0f %.0f", target.pointerX, target.pointerY);
}

void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { Report("leave"); }

void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& target = *static_cast<Target*>(data);
    target.pointerX = wl_fixed_to_double(x);
    target.pointerY = wl_fixed_to_double(y);
}

void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    const auto& target = *static_cast<Target*>(data);
    Report("%s %s %.0f %.0f", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release",
           ButtonName(button).c_str(), target.pointerX, target.pointerY);
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    Report("scroll %s %g", axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? "vertical" : "horizontal",
           wl_fixed_to_double(value));
}

// These four do nothing but must exist: libwayland aborts the program when an event arrives for a
// null listener entry.
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

// Connect binds the seat at version 5 at most and the pointer takes its version from the seat, so
// no pointer event beyond these nine can arrive. Entries that a newer protocol header adds stay
// null and unused.
const wl_pointer_listener POINTER_LISTENER = {.enter = PointerEnter,
                                              .leave = PointerLeave,
                                              .motion = PointerMotion,
                                              .button = PointerButton,
                                              .axis = PointerAxis,
                                              .frame = PointerFrame,
                                              .axis_source = PointerAxisSource,
                                              .axis_stop = PointerAxisStop,
                                              .axis_discrete = PointerAxisDiscrete};

// --- the keyboard ---

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& target = *static_cast<Target*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The size counts the text's terminating NUL, which is not part of the keymap, hence
            // size - 1.
            xkb_keymap* keymap = xkb_keymap_new_from_buffer(target.xkb, static_cast<const char*>(text), size - 1,
                                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            // A keymap that fails to compile leaves the old pair in use. Otherwise the old state
            // and keymap are released, both null the first time, and the new state starts without
            // modifiers until KeyboardModifiers fills it.
            if (keymap) {
                xkb_state_unref(target.keyState);
                xkb_keymap_unref(target.keymap);
                target.keymap = keymap;
                target.keyState = xkb_state_new(keymap);
            }
        }
    }
    // The event hands the descriptor over to the client, so it is closed whether or not the keymap
    // was used.
    close(fd);
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Report("focus"); }
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Report("unfocus"); }

// Needs a keymap, so KeyboardKey calls it only once keyState is set. The names come in the
// keymap's index order, not in the order of pressing: Control and then Shift reads
// "Shift+Control". Effective modifiers include latched and locked ones.
std::string ActiveModifiers(const Target& target) {
    std::string names;
    const xkb_mod_index_t count = xkb_keymap_num_mods(target.keymap);
    for (xkb_mod_index_t i = 0; i < count; ++i) {
        if (xkb_state_mod_index_is_active(target.keyState, i, XKB_STATE_MODS_EFFECTIVE) <= 0) continue;
        if (!names.empty()) names += '+';
        names += xkb_keymap_mod_get_name(target.keymap, i);
    }
    return names.empty() ? "none" : names;
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    const auto& target = *static_cast<Target*>(data);
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // Before a usable keymap has arrived the raw code stands in for the name: key 30 reads
    // "code-30", with "none" for the modifiers.
    if (!target.keyState) {
        Report("key %s code-%u none", down ? "down" : "up", key);
        return;
    }
    char name[64] = "NoSymbol";
    // XKB keycodes are the Linux ones plus 8, so KEY_A, 30, is looked up as 38. The state applies
    // the modifiers, so on a usual layout Shift turns the name "a" into "A".
    xkb_keysym_get_name(xkb_state_key_get_one_sym(target.keyState, key + 8), name, sizeof name);
    Report("key %s %s %s", down ? "down" : "up", name, ActiveModifiers(target).c_str());
}

void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    const auto& target = *static_cast<Target*>(data);
    // The group arrives as the effective layout, so it goes in as the locked one and the other two
    // stay 0. KeyboardKey reads this state, so a key line shows the modifiers of the last such
    // event before it.
    if (target.keyState) xkb_state_update_mask(target.keyState, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener KEYBOARD_LISTENER = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

// --- the seat: the devices come and go with the virtual ones the tests make ---

void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto& target = *static_cast<Target*>(data);
    // The event carries the whole current set of devices, not a change. Comparing it with the
    // proxies held means that a repeated event creates no second pointer or keyboard.
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !target.pointer) {
        target.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(target.pointer, &POINTER_LISTENER, &target);
    } else if (!pointer && target.pointer) {
        wl_pointer_release(target.pointer);
        target.pointer = nullptr;
    }
    if (keyboard && !target.keyboard) {
        target.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(target.keyboard, &KEYBOARD_LISTENER, &target);
    } else if (!keyboard && target.keyboard) {
        wl_keyboard_release(target.keyboard);
        target.keyboard = nullptr;
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SEAT_LISTENER = {SeatCapabilities, SeatName};

// --- the window ---

void SurfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    auto& target = *static_cast<Target*>(data);
    // The acknowledgement must come before the commit below, which is then taken as the answer to
    // this configure.
    xdg_surface_ack_configure(shellSurface, serial);
    // The size is the window's own whatever the compositor suggests: the tests know it.
    wl_surface_attach(target.surface, target.buffer, 0, 0);
    wl_surface_damage(target.surface, 0, 0, target.options.width, target.options.height);
    wl_surface_commit(target.surface);
    // Later configures, such as those a change of focus brings, commit the picture again but must
    // not print a second "ready".
    if (!target.ready) {
        target.ready = true;
        Report("ready");
    }
}

const xdg_surface_listener SURFACE_LISTENER = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
// Only sets the flag: main's loop sees it once the current dispatch returns, and prints the line.
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<Target*>(data)->closed = true; }

const xdg_toplevel_listener TOPLEVEL_LISTENER = {.configure = ToplevelConfigure, .close = ToplevelClose};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (option == "--size") {
            options.width = static_cast<int>(std::strtol(value, &end, 10));
            // In "640x480" the first number stops at the x and the second starts after it and must
            // reach the end of the text. A lone "640" stops at its end and fails here.
            if (*end != 'x') return false;
            options.height = static_cast<int>(std::strtol(end + 1, &end, 10));
            if (*end || options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192)
                return false;
        } else if (option == "--colour") {
            options.colour = static_cast<uint32_t>(std::strtoul(value, &end, 16));
            // Both checks are needed: "12345" converts to its end but has only five characters,
            // and "12345g" has six but stops at the g.
            if (*end || std::strlen(value) != 6) return false;
        } else if (option == "--title") {
            options.title = value;
        } else if (option == "--app-id") {
            options.appId = value;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Exit status 0 means the compositor asked the window to close, 1 that the setup failed or the
// connection ended, and 2 that the arguments were wrong.
int main(int argc, char** argv) {
    Target target;
    if (!ParseOptions(argc, argv, target.options)) {
        std::fputs("usage: zephra-wl-target [--size WxH] [--colour RRGGBB] [--title TEXT] [--app-id ID]\n", stderr);
        return 2;
    }
    wltools::Globals& globals = target.globals;
    wltools::Connect(globals);
    if (!globals.compositor || !globals.shm || !globals.wmBase) wltools::Die("the compositor offers no xdg-shell");
    target.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (globals.seat) wl_seat_add_listener(globals.seat, &SEAT_LISTENER, &target);
    const Options& options = target.options;
    target.buffer = SolidBuffer(globals.shm, options.width, options.height, options.colour);
    target.surface = wl_compositor_create_surface(globals.compositor);
    target.shellSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, target.surface);
    xdg_surface_add_listener(target.shellSurface, &SURFACE_LISTENER, &target);
    target.toplevel = xdg_surface_get_toplevel(target.shellSurface);
    xdg_toplevel_add_listener(target.toplevel, &TOPLEVEL_LISTENER, &target);
    xdg_toplevel_set_title(target.toplevel, options.title.c_str());
    xdg_toplevel_set_app_id(target.toplevel, options.appId.c_str());
    xdg_toplevel_set_min_size(target.toplevel, options.width, options.height);
    xdg_toplevel_set_max_size(target.toplevel, options.width, options.height);
    // This first commit carries no buffer on purpose: xdg-shell makes it an error to attach one
    // before the first configure. It asks for that configure, and SurfaceConfigure then attaches
    // the picture. It also applies the size limits set above.
    wl_surface_commit(target.surface);
    // The handlers run inside wl_display_dispatch, which blocks until events arrive and returns -1
    // once the connection has failed.
    while (!target.closed && wl_display_dispatch(globals.display) >= 0) {
    }
    Report(target.closed ? "closed" : "disconnected");
    return target.closed ? 0 : 1;
}
