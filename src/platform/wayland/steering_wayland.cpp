// The pointer while it steers the flying car: a see-through overlay over every output
// catches it, so its relative motion keeps coming over any window and drives a cursor of
// the toy's own, which the wrap at the desktop's edges sets freely. The pointer is locked
// where the compositor allows a lock on a layer surface, else it stays pinned at an edge
// and the relative motion still comes. Parking or Esc lets it go.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>

#include "driver_wayland.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wayland_backend.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

struct Catcher {
    const Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wp_viewport* viewport = nullptr;
    wl_buffer* buffer = nullptr;
    zwp_locked_pointer_v1* lock = nullptr;
};

std::vector<Catcher> g_catchers;
bool g_held = false;
double g_x = 0, g_y = 0;  // the steering cursor, with the fractions of relative motion

// A see-through buffer of the size given: one pixel stretched by the viewporter where
// there is one, else the whole size.
wl_buffer* ClearBuffer(int width, int height) {
    const size_t bytes = size_t(width) * height * 4;
    const int fd = memfd_create("zephra-steering", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(bytes)) != 0) {  // zero-filled: alpha 0 everywhere
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(G().shm, fd, int32_t(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    Catcher& c = *static_cast<Catcher*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (c.buffer || width == 0 || height == 0) {
        wl_surface_commit(c.surface);
        return;
    }
    if (G().viewporter) {
        c.viewport = wp_viewporter_get_viewport(G().viewporter, c.surface);
        wp_viewport_set_destination(c.viewport, int32_t(width), int32_t(height));
        c.buffer = ClearBuffer(1, 1);
    } else {
        c.buffer = ClearBuffer(int(width), int(height));
    }
    if (!c.buffer) return;
    wl_surface_attach(c.surface, c.buffer, 0, 0);
    wl_surface_damage_buffer(c.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(c.surface);
}

void Closed(void*, zwlr_layer_surface_v1*) {}

const zwlr_layer_surface_v1_listener LAYER{Configure, Closed};

void Open(Catcher& c) {
    c.surface = wl_compositor_create_surface(G().compositor);
    c.layer = zwlr_layer_shell_v1_get_layer_surface(G().layerShell, c.surface, c.output->output,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "zephra-steering");
    zwlr_layer_surface_v1_add_listener(c.layer, &LAYER, &c);
    zwlr_layer_surface_v1_set_anchor(c.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(c.layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(c.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(c.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    wl_surface_commit(c.surface);
}

void Close(Catcher& c) {
    if (c.lock) zwp_locked_pointer_v1_destroy(c.lock);
    if (c.viewport) wp_viewport_destroy(c.viewport);
    if (c.layer) zwlr_layer_surface_v1_destroy(c.layer);
    if (c.surface) wl_surface_destroy(c.surface);
    if (c.buffer) wl_buffer_destroy(c.buffer);
    c = Catcher{};
}

}  // namespace

void HoldPointer(bool on) {
    if (on == g_held || !Connection()) return;
    g_held = on;
    if (!on) {
        for (Catcher& c : g_catchers) Close(c);
        g_catchers.clear();
        wl_display_flush(G().display);
        return;
    }
    g_x = g_cursor.x;
    g_y = g_cursor.y;
    // Addresses are kept by the listeners: the list is made whole before any opens.
    g_catchers.resize(G().outputs.size());
    for (size_t i = 0; i < g_catchers.size(); ++i) {
        g_catchers[i].output = G().outputs[i].get();
        Open(g_catchers[i]);
    }
    wl_display_flush(G().display);
}

void CoverOutputs() {
    if (!g_held) return;
    const Point cursor = g_cursor;
    HoldPointer(false);
    HoldPointer(true);
    g_cursor = cursor;
}

bool IsSteeringSurface(wl_surface* surface) {
    if (!surface) return false;
    for (const Catcher& c : g_catchers)
        if (c.surface == surface) return true;
    return false;
}

void SteeringEntered(wl_surface* surface, double x, double y) {
    for (Catcher& c : g_catchers) {
        if (c.surface != surface) continue;
        g_x = c.output->bounds.left + x;
        g_y = c.output->bounds.top + y;
        g_cursor = {int(std::floor(g_x)), int(std::floor(g_y))};
        if (!c.lock && G().pointerConstraints && SeatPointer())
            c.lock = zwp_pointer_constraints_v1_lock_pointer(G().pointerConstraints, c.surface, SeatPointer(), nullptr,
                                                             ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    }
}

void AddSteeringMotion(double dx, double dy) {
    if (!g_held) return;
    g_x += dx;
    g_y += dy;
    g_cursor = {int(std::floor(g_x)), int(std::floor(g_y))};
}

void SetCursorPosition(Point position) {
    // Nothing warps the compositor's pointer: the wrap moves the steering cursor.
    g_x = position.x;
    g_y = position.y;
    g_cursor = position;
}

void HoldPointerForSteering(bool on) { HoldPointer(on); }

}  // namespace platform::wayland
