// What the Wayland backend's files share: the connection and the globals the compositor
// offers, the popups as layer surfaces, the seat's pointer and keyboard, and the outputs.
// Not for use outside src/platform/wayland/.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_region.h"
#include "platform/monitors.h"
#include "platform/window.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;
struct zwp_pointer_constraints_v1;
struct zwp_locked_pointer_v1;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    uint32_t name = 0;  // the registry's
    PixelRect bounds;   // in the compositor's logical pixels
    int modeWidth = 0, modeHeight = 0, scale = 1;
    bool logical = false;  // bounds come from xdg-output
};

// A shared-memory picture the compositor reads while it shows it.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;  // attached and not yet released
    PixelRect stale;    // where it differs from the picture to show
};

struct Popup {
    WindowClass windowClass;
    std::string title;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    const Output* output = nullptr;  // the one the layer surface is on
    int x = 0, y = 0, width = 0, height = 0;
    int shownX = 0, shownY = 0;  // the place last committed, which the pointer's surface coordinates are from
    bool shown = false;          // placed at least once
    bool configured = false;     // the compositor answered the layer surface's set-up
    bool placeDirty = false;     // margins or size not yet committed
    bool invalid = false;
    int alpha = 255;
    std::vector<uint32_t> source;     // the last picture given, as given
    std::vector<uint32_t> converted;  // the same premultiplied for the compositor, alpha applied
    int pictureWidth = 0, pictureHeight = 0;
    PixelRect damage;  // changed since the last commit
    bool pictureDirty = false;
    std::vector<PixelRect> inputRects;  // where the picture takes the pointer
    bool regionDirty = false;
    ShmBuffer buffers[2];
    wl_callback* frame = nullptr;  // the compositor has not yet drawn the last commit
    uint64_t frameSince = 0;       // when it was asked for
    uint32_t keyboardMode = 0;     // the layer surface's keyboard interactivity
    bool reopen = false;           // the compositor closed the layer surface: a new one is due
    uint64_t closedAt = 0;
    struct Timer {
        unsigned id;
        uint32_t interval;
        uint64_t due;
    };
    std::vector<Timer> timers;
};

struct Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_data_device_manager* dataDeviceManager = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwp_relative_pointer_manager_v1* relativePointers = nullptr;
    zwp_pointer_constraints_v1* pointerConstraints = nullptr;
    wp_viewporter* viewporter = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    bool outputsChanged = false;
};

// The connection, opened by the first caller; null without a compositor.
Globals* Connection();
Globals& G();  // the open connection
// Reads and handles what the compositor sent, without waiting; a lost compositor ends
// the program with one line on standard error.
void DispatchArrived();
// Waits up to the time for the compositor or another wait source, then handles it.
void WaitForEvents(double seconds);
[[noreturn]] void CompositorLost();
uint64_t NowMilliseconds();

// Outputs (outputs_wayland.cpp).
void AddOutput(uint32_t name, uint32_t version);
void RemoveOutput(uint32_t name);
void WatchXdgOutputs();
const Output* OutputAt(int x, int y);
PixelRect DesktopBounds();

// Popups (popup_wayland.cpp).
extern std::vector<std::unique_ptr<Popup>> g_popups;
extern std::deque<Message> g_pending;  // messages made by the backend, input first
Popup* FindPopup(wl_surface* surface);
inline Popup& PopupOf(Window& window) { return reinterpret_cast<Popup&>(window); }
inline Window* WindowOf(Popup* popup) { return reinterpret_cast<Window*>(popup); }
void SetKeyboardMode(Popup& popup, uint32_t mode);
void ForgetOutput(const Output* output);  // its popups move to a new layer surface
void Submit(Popup& popup);

// The seat (input_wayland.cpp).
void BindSeat(uint32_t name, uint32_t version);
// When the next held key repeats; none while no key does.
std::optional<uint64_t> NextRepeat();
void RepeatKeys(uint64_t now);
void HandOverKeyboard();          // drops the keyboard once the pointer left every popup
bool InDrag(const Popup& popup);  // a button is held on it
bool NumLockLit();
uint32_t LastInputSerial();

// Holding the pointer while it steers (steering_wayland.cpp).
void HoldPointer(bool on);
// Outputs came or went: a held pointer is caught over the outputs there are now.
void CoverOutputs();
bool IsSteeringSurface(wl_surface* surface);
void AddSteeringMotion(double dx, double dy);
void SteeringEntered(wl_surface* surface, double x, double y);

// The pointer's last known place on the desktop, and the steering cursor while held.
extern Point g_cursor;

}  // namespace platform::wayland
