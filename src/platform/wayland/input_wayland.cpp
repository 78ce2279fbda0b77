// The seat: the pointer on the popups (a drag keeps its events past the popup's edge by
// the compositor's implicit grab), the keyboard through xkbcommon, its key repeat, and
// the keyboard lent to the panel after a click and given back once the pointer has left
// every popup or Esc was pressed.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "driver_wayland.h"
#include "keys_wayland.h"
#include "platform/keys.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "wayland_backend.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace platform::wayland {

// The pointer's last known place on the desktop. It keeps its value after the pointer has left.
Point g_cursor;

namespace {

// What the listeners have learned so far, shared by all functions below. The Popup pointers do not
// own their popups.
struct Seat {
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    wl_surface* pointerSurface = nullptr;  // the surface of ours under the pointer
    // From the latest button, key or keyboard enter event. A pointer enter leaves it alone and
    // hands its serial straight to the cursor request.
    uint32_t inputSerial = 0;
    int buttonsHeld = 0;
    Point pressOrigin;  // where the surface under the first press of a drag was shown
    double surfaceX = 0, surfaceY = 0;
    // The last press, for double clicks.
    MessageType lastPress = MessageType::Paint;
    // Only compared with the popup of a new press, never followed.
    Popup* lastPressPopup = nullptr;
    uint32_t lastPressTime = 0;
    int lastPressX = 0, lastPressY = 0;
    // Notches gathered until the next frame event, positive for scrolling up, the opposite of
    // Wayland's sign.
    int wheelSteps = 0;
    Popup* captured = nullptr;
    Popup* keyboardTarget = nullptr;  // the popup the keys go to
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int32_t repeatRate = 25, repeatDelay = 600;  // per second, milliseconds
    uint32_t repeatKey = 0;                      // evdev code; 0: none
    // On the clock of NowMilliseconds(), and meaningful only while repeatKey is set.
    uint64_t repeatDue = 0;
    bool textInput = false;
};

// One instance is enough, because the registry listener binds only the first seat offered.
Seat g_seat;

// The serial must be that of the pointer's enter event, or the compositor ignores the cursor.
// Theme and surface are made at the first call and reused; without a theme or an arrow in it the
// cursor stays as it is.
void ShowArrow(uint32_t serial) {
    Seat& s = g_seat;
    if (!s.cursorTheme) {
        const char* size = std::getenv("XCURSOR_SIZE");
        s.cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size ? std::atoi(size) : 24, G().shm);
    }
    wl_cursor* arrow = s.cursorTheme ? wl_cursor_theme_get_cursor(s.cursorTheme, "left_ptr") : nullptr;
    if (!arrow || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    if (!s.cursorSurface) s.cursorSurface = wl_compositor_create_surface(G().compositor);
    // The buffer belongs to the cursor theme, so it must not be destroyed here.
    wl_surface_attach(s.cursorSurface, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage_buffer(s.cursorSurface, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(s.cursorSurface);
    wl_pointer_set_cursor(s.pointer, serial, s.cursorSurface, int32_t(image->hotspot_x), int32_t(image->hotspot_y));
}

unsigned Modifiers() {
    xkb_state* state = g_seat.state;
    if (!state) return 0;
    const auto on = [state](const char* name) {
        // xkbcommon answers -1 for a modifier the keymap does not have, hence the comparison
        // instead of a plain truth test.
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    return (on(XKB_MOD_NAME_SHIFT) ? unsigned(MOD_SHIFT) : 0u) | (on(XKB_MOD_NAME_CTRL) ? unsigned(MOD_CONTROL) : 0u) |
           (on(XKB_MOD_NAME_ALT) ? unsigned(MOD_ALT) : 0u);
}

// Takes x and y from the popup's own corner and adds the modifiers as they are at this moment, not
// as they will be when the message is read.
void Push(Popup* popup, MessageType type, int x, int y) {
    Message message{WindowOf(popup), type};
    message.x = x;
    message.y = y;
    message.modifiers = Modifiers();
    g_pending.push_back(message);
}

Point Shown(const Popup* popup) { return popup ? Point{popup->shownX, popup->shownY} : g_cursor; }

// A capture wins over the surface under the pointer, so a drag's messages stay with one popup.
// Null when there is no capture and the pointer is on no popup.
Popup* PointerPopup() {
    Seat& s = g_seat;
    return s.captured ? s.captured : FindPopup(s.pointerSurface);
}

void LoseCapture() {
    if (!g_seat.captured) return;
    // Queued before the pointer is cleared, since the message needs the popup's window.
    g_pending.push_back(Message{WindowOf(g_seat.captured), MessageType::CaptureLost});
    g_seat.captured = nullptr;
}

void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    Seat& s = g_seat;
    s.pointerSurface = surface;
    s.surfaceX = wl_fixed_to_double(x);
    s.surfaceY = wl_fixed_to_double(y);
    if (IsSteeringSurface(surface)) {
        // A null surface hides the cursor while the pointer is on the steering surface.
        wl_pointer_set_cursor(s.pointer, serial, nullptr, 0, 0);
        SteeringEntered(surface, s.surfaceX, s.surfaceY);
        return;
    }
    ShowArrow(serial);
    if (Popup* popup = FindPopup(surface))
        g_cursor = {popup->shownX + int(s.surfaceX), popup->shownY + int(s.surfaceY)};
}

void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    Seat& s = g_seat;
    s.pointerSurface = nullptr;
    // Releases may now go to another surface. A count left above zero would make later motion
    // start from an outdated pressOrigin.
    s.buttonsHeld = 0;
    // The compositor gave the pointer to another surface: no grab outlives that.
    LoseCapture();
}

void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Seat& s = g_seat;
    s.surfaceX = wl_fixed_to_double(x);
    s.surfaceY = wl_fixed_to_double(y);
    if (IsSteeringSurface(s.pointerSurface)) {
        // Without relative motion, the pointer on the catching surface is the cursor.
        if (!s.relative) SteeringEntered(s.pointerSurface, s.surfaceX, s.surfaceY);
        return;
    }
    Popup* popup = PointerPopup();
    if (!popup) return;
    // The surface's coordinates are from where the compositor showed it: during a drag
    // (sway) from where it was at the press, however the toy has moved it since; the
    // message's are from where the toy has put it.
    const Point origin = s.buttonsHeld > 0 ? s.pressOrigin : Shown(FindPopup(s.pointerSurface));
    g_cursor = {origin.x + int(s.surfaceX), origin.y + int(s.surfaceY)};
    // Say the press found the popup at x 100 and the toy has since moved it to 130: a surface x of
    // 50 puts the cursor at 150 and the message's x at 20.
    const int cx = g_cursor.x - popup->x, cy = g_cursor.y - popup->y;
    // Only the latest place of a run of moves matters.
    if (!g_pending.empty() && g_pending.back().type == MessageType::MouseMove &&
        g_pending.back().window == WindowOf(popup))
        g_pending.pop_back();
    Push(popup, MessageType::MouseMove, cx, cy);
}

// Paint stands for a button the toy has no message for; PointerButton() drops it.
MessageType ButtonType(uint32_t button, bool down) {
    switch (button) {
    case BTN_LEFT: return down ? MessageType::LeftButtonDown : MessageType::LeftButtonUp;
    case BTN_RIGHT: return down ? MessageType::RightButtonDown : MessageType::RightButtonUp;
    case BTN_MIDDLE: return down ? MessageType::MiddleButtonDown : MessageType::MiddleButtonUp;
    default: return MessageType::Paint;
    }
}

// The default is the middle button, as the caller passes nothing but the three press types.
MessageType DoubleClickOf(MessageType press) {
    switch (press) {
    case MessageType::LeftButtonDown: return MessageType::LeftButtonDoubleClick;
    case MessageType::RightButtonDown: return MessageType::RightButtonDoubleClick;
    default: return MessageType::MiddleButtonDoubleClick;
    }
}

void PointerButton(void*, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
    Seat& s = g_seat;
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    s.inputSerial = serial;
    // Must come before the count goes up: only the first press of a drag sets the origin, and
    // further buttons keep it.
    if (down && s.buttonsHeld == 0) s.pressOrigin = Shown(FindPopup(s.pointerSurface));
    // Held at zero from below, because a release can follow a leave that has already reset the
    // count.
    s.buttonsHeld = down ? s.buttonsHeld + 1 : std::max(s.buttonsHeld - 1, 0);
    Popup* popup = PointerPopup();
    // A popup dragged onto another output goes there now.
    if (popup && s.buttonsHeld == 0) Submit(*popup);
    MessageType type = ButtonType(button, down);
    if (!popup || type == MessageType::Paint) return;
    // A button event carries no position, so the last enter or motion supplies it.
    const int x = g_cursor.x - popup->x, y = g_cursor.y - popup->y;
    if (down) {
        // The desktops the toy comes from: within half a second and a few pixels.
        constexpr uint32_t DOUBLE_CLICK_MS = 500;
        constexpr int DOUBLE_CLICK_PIXELS = 4;
        // The unsigned difference survives the wrap of the compositor's 32-bit clock: a press at
        // 4294967290 and one at 10 are 16 ms apart.
        const bool again = popup->windowClass.doubleClicks && s.lastPress == type && s.lastPressPopup == popup &&
                           time - s.lastPressTime <= DOUBLE_CLICK_MS &&
                           std::abs(x - s.lastPressX) <= DOUBLE_CLICK_PIXELS &&
                           std::abs(y - s.lastPressY) <= DOUBLE_CLICK_PIXELS;
        // A double click uses up the pair. Three quick presses give a press, a double click and a
        // press, not two double clicks.
        s.lastPress = again ? MessageType::Paint : type;
        s.lastPressPopup = popup;
        s.lastPressTime = time;
        s.lastPressX = x;
        s.lastPressY = y;
        if (again) type = DoubleClickOf(type);
    }
    Push(popup, type, x, y);
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || g_seat.pointer == nullptr) return;
    if (wl_pointer_get_version(g_seat.pointer) < WL_POINTER_AXIS_DISCRETE_SINCE_VERSION) {
        // A notch is ten units of scrolling on compositors that do not count notches.
        const double units = wl_fixed_to_double(value);
        g_seat.wheelSteps += units > 0 ? -1 : units < 0 ? 1 : 0;
    }
}

// A frame closes a group of pointer events, so the notches gathered in it leave as one message.
// With no popup to take them they are dropped and do not turn up later on another one.
void PointerFrame(void*, wl_pointer*) {
    Seat& s = g_seat;
    if (s.wheelSteps == 0) return;
    if (Popup* popup = PointerPopup()) {
        Push(popup, MessageType::MouseWheel, g_cursor.x - popup->x, g_cursor.y - popup->y);
        // Push() has just appended the message, so the last one is ours to complete.
        g_pending.back().wheel = s.wheelSteps;
    }
    s.wheelSteps = 0;
}

void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}

// Two notches down arrive as 2 and count as -2.
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) g_seat.wheelSteps -= discrete;
}

// The seat is bound at version 5: the later events never come.
const wl_pointer_listener POINTER{PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
                                  PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, nullptr};

// Takes the accelerated deltas; the last two arguments are the unaccelerated ones.
void RelativeMotion(void*, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
                    wl_fixed_t) {
    AddSteeringMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
}

const zwp_relative_pointer_v1_listener RELATIVE{RelativeMotion};

// The descriptor is ours and must be closed on every path. The mapping stays valid after that,
// until munmap().
void Keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    Seat& s = g_seat;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    if (!s.xkb) s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = s.xkb ? xkb_keymap_new_from_string(s.xkb, static_cast<const char*>(text),
                                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                               : nullptr;
    munmap(text, size);
    // A keymap that does not compile leaves the previous one and its state in use.
    if (!keymap) return;
    if (s.state) xkb_state_unref(s.state);
    if (s.keymap) xkb_keymap_unref(s.keymap);
    s.keymap = keymap;
    // The new state starts with no modifiers until the compositor's next Modifiers event.
    s.state = xkb_state_new(keymap);
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*) { g_seat.inputSerial = serial; }

// The release of a key still held does not reach us after this, so its repeat would never stop.
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { g_seat.repeatKey = 0; }

// Without a focused popup the keys go to the first in the list, and nowhere if the list is empty.
Popup* KeyPopup() {
    if (g_seat.keyboardTarget) return g_seat.keyboardTarget;
    return g_popups.empty() ? nullptr : g_popups.front().get();
}

// A key's messages: its code, and its text while text input is on.
void PushKey(uint32_t code, bool down) {
    Seat& s = g_seat;
    Popup* popup = KeyPopup();
    if (!popup || !s.state) return;
    const xkb_keycode_t keycode = code + 8;  // evdev codes are X's less eight
    Message message{WindowOf(popup), down ? MessageType::KeyDown : MessageType::KeyUp};
    message.key = VirtualKeyOf(xkb_state_key_get_one_sym(s.state, keycode));
    message.modifiers = Modifiers();
    // A symbol without a key code queues no key message but can still give text below.
    if (message.key) g_pending.push_back(message);
    if (!down || !s.textInput) return;
    Message text{WindowOf(popup), MessageType::TextInput};
    xkb_state_key_get_utf8(s.state, keycode, text.text, sizeof text.text);
    // Control characters such as Enter's 0x0D and Delete's 0x7F are not text. The cast keeps UTF-8
    // lead bytes, which are negative where char is signed: 0xC3 must count as above 0x20.
    if (uint8_t(text.text[0]) >= 0x20 && text.text[0] != 0x7F) g_pending.push_back(text);
}

void Key(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
    Seat& s = g_seat;
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    s.inputSerial = serial;
    PushKey(code, down);
    // The newest repeating key takes over the repeat. A key that does not repeat leaves a running
    // one alone, and a rate of 0 starts none.
    if (down && s.keymap && xkb_keymap_key_repeats(s.keymap, code + 8) && s.repeatRate > 0) {
        s.repeatKey = code;
        s.repeatDue = NowMilliseconds() + uint64_t(s.repeatDelay);
    } else if (!down && code == s.repeatKey) {
        // With A and then B held, releasing A leaves B repeating.
        s.repeatKey = 0;
    }
    // The Esc press is already queued by PushKey(), so the popup learns of it although the
    // keyboard goes back.
    if (down && s.state && xkb_state_key_get_one_sym(s.state, code + 8) == XKB_KEY_Escape && s.keyboardTarget)
        SetKeyboardMode(*s.keyboardTarget, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

// The only place that updates the modifiers: key events do not touch the state, as the compositor
// does that reckoning. Its single effective group goes in as the locked layout.
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (g_seat.state) xkb_state_update_mask(g_seat.state, depressed, latched, locked, 0, 0, group);
}

void RepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    g_seat.repeatRate = rate;
    g_seat.repeatDelay = delay;
}

const wl_keyboard_listener KEYBOARD{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};

void Capabilities(void*, wl_seat* seat, uint32_t capabilities) {
    Seat& s = g_seat;
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &POINTER, nullptr);
        // The seat's capabilities answer a bind made while the globals were being listed, so the
        // manager is known by now if it is offered.
        if (G().relativePointers) {
            s.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(G().relativePointers, s.pointer);
            zwp_relative_pointer_v1_add_listener(s.relative, &RELATIVE, nullptr);
        }
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &KEYBOARD, nullptr);
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SEAT{Capabilities, SeatName};

}  // namespace

void BindSeat(uint32_t name, uint32_t version) {
    // The cap at 5 goes with the POINTER table. A higher version could send events whose slots are
    // null or absent, and libwayland aborts on a null one.
    G().seat = static_cast<wl_seat*>(wl_registry_bind(G().registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(G().seat, &SEAT, nullptr);
}

wl_pointer* SeatPointer() { return g_seat.pointer; }

// Lets a waiting loop know when RepeatKeys() has work next; empty when no key repeats.
std::optional<uint64_t> NextRepeat() {
    if (!g_seat.repeatKey) return std::nullopt;
    return g_seat.repeatDue;
}

void RepeatKeys(uint64_t now) {
    Seat& s = g_seat;
    if (!s.repeatKey || now < s.repeatDue) return;
    PushKey(s.repeatKey, true);
    // Counted from now rather than from the missed time, so a late call gives one press and no
    // burst: due at 1000, called at 1300 with rate 25, the next is due at 1340. The max() keeps a
    // rate of 0 from dividing by zero.
    s.repeatDue = now + uint64_t(1000 / std::max(s.repeatRate, 1));
}

// Moving between two popups gives a leave and then an enter, with pointerSurface null in between.
// Call this after the arrived events are dispatched, or the keyboard goes back too early.
void HandOverKeyboard() {
    Seat& s = g_seat;
    if (s.keyboardTarget && !s.pointerSurface)
        SetKeyboardMode(*s.keyboardTarget, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

// True for the popup with the capture and for the one under the pointer, which can be two
// different popups.
bool InDrag(const Popup& popup) {
    return g_seat.buttonsHeld > 0 && (g_seat.captured == &popup || g_seat.pointerSurface == popup.surface);
}

// Reads the lamp from the keymap's state, so it is false until a keymap has come.
bool NumLockLit() { return g_seat.state && xkb_state_led_name_is_active(g_seat.state, XKB_LED_NAME_NUM) > 0; }

uint32_t LastInputSerial() { return g_seat.inputSerial; }

Point GetCursorPosition() {
    // Runs the listeners, which may queue messages, and ends the program if the connection is
    // lost.
    DispatchArrived();
    return g_cursor;
}

void CaptureMouse(Window& window) {
    // The compositor's implicit grab holds the pointer for a drag; the popup only keeps
    // the drag's messages, and loses them when the compositor moves the pointer away.
    Popup& popup = PopupOf(window);
    // Capturing again must not send the popup a CaptureLost for its own capture.
    if (g_seat.captured == &popup) return;
    LoseCapture();
    g_seat.captured = &popup;
}

void ReleaseMouse(Window& window) {
    // Only the holder can release, and a release of its own accord sends no CaptureLost.
    if (g_seat.captured == &PopupOf(window)) g_seat.captured = nullptr;
}

void SetKeyboardFocus(Window& window) {
    Popup& popup = PopupOf(window);
    if (!popup.shown) return;
    // The earlier popup gives up its exclusive claim first, so that two do not compete for the
    // keys.
    if (g_seat.keyboardTarget && g_seat.keyboardTarget != &popup)
        SetKeyboardMode(*g_seat.keyboardTarget, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    g_seat.keyboardTarget = &popup;
    // sway 1.7 gives an on-demand layer surface no keys: exclusive, handed back once the
    // pointer leaves the popups.
    SetKeyboardMode(popup, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

// Affects later presses and repeats: PushKey() then adds a TextInput message after the KeyDown.
void StartTextInput() { g_seat.textInput = true; }

void StopTextInput() { g_seat.textInput = false; }

}  // namespace platform::wayland
