// The compositor's outputs as the toy's monitors: their place and size in the compositor's
// logical pixels (xdg-output's, else the output's position and mode over its scale), the
// first one announced as the primary.
#include <algorithm>

#include "driver_wayland.h"
#include "wayland_backend.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

// Works out the size from mode and scale as long as xdg-output has said nothing: 3840x2160 at
// scale 2 becomes 1920x1080. Geometry, Mode and Scale each call it, so their order doesn't matter;
// before the first current mode it does nothing.
void Resize(Output& o) {
    if (o.logical || o.modeWidth <= 0) return;
    const int scale = std::max(o.scale, 1);
    o.bounds.right = o.bounds.left + o.modeWidth / scale;
    o.bounds.bottom = o.bounds.top + o.modeHeight / scale;
}

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t) {
    Output& o = *static_cast<Output*>(data);
    if (o.logical) return;
    // The new origin keeps the size known so far, as right and bottom are edges and would
    // otherwise stay behind.
    o.bounds = {x, y, x + o.bounds.Width(), y + o.bounds.Height()};
    Resize(o);
}

void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Output& o = *static_cast<Output*>(data);
    o.modeWidth = width;
    o.modeHeight = height;
    Resize(o);
}

void Done(void*, wl_output*) { G().outputsChanged = true; }

void Scale(void* data, wl_output*, int32_t factor) {
    Output& o = *static_cast<Output*>(data);
    // Stored even when the bounds come from xdg-output, as ReadMonitors reports the scale too.
    o.scale = factor;
    Resize(o);
}

// Bound at version 3: no name or description comes.
const wl_output_listener OUTPUT{Geometry, Mode, Done, Scale, nullptr, nullptr};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    Output& o = *static_cast<Output*>(data);
    // From here on Geometry and Resize leave the bounds alone, so that a later mode or scale can't
    // overwrite the logical ones.
    o.logical = true;
    o.bounds = {x, y, x + o.bounds.Width(), y + o.bounds.Height()};
}

void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    Output& o = *static_cast<Output*>(data);
    o.logical = true;
    o.bounds.right = o.bounds.left + width;
    o.bounds.bottom = o.bounds.top + height;
}

void XdgDone(void*, zxdg_output_v1*) { G().outputsChanged = true; }
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener XDG_OUTPUT{LogicalPosition, LogicalSize, XdgDone, XdgName, XdgDescription};

// Does nothing without the manager or when already watching, so AddOutput and WatchXdgOutputs may
// both call it, whichever of output and manager is announced first.
void WatchXdgOutput(Output& o) {
    if (!G().xdgOutputs || o.xdgOutput) return;
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(G().xdgOutputs, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &XDG_OUTPUT, &o);
}

}  // namespace

void AddOutput(uint32_t name, uint32_t version) {
    auto o = std::make_unique<Output>();
    o->name = name;
    o->output =
        static_cast<wl_output*>(wl_registry_bind(G().registry, name, &wl_output_interface, std::min(version, 3u)));
    // The listener keeps the Output's address; the unique_ptr holds it still while the list grows.
    wl_output_add_listener(o->output, &OUTPUT, o.get());
    WatchXdgOutput(*o);
    G().outputs.push_back(std::move(o));
    CoverOutputs();
}

void RemoveOutput(uint32_t name) {
    auto& outputs = G().outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(), [name](auto& o) { return o->name == name; });
    if (found == outputs.end()) return;
    // Out of the list first, so that its popups move to an output that stays.
    const std::unique_ptr<Output> gone = std::move(*found);
    outputs.erase(found);
    // Popups and steering overlays may still refer to this output, so they must let go of it
    // before its objects are destroyed below.
    ForgetOutput(gone.get());
    if (gone->xdgOutput) zxdg_output_v1_destroy(gone->xdgOutput);
    wl_output_destroy(gone->output);
    G().outputsChanged = true;
}

void WatchXdgOutputs() {
    for (auto& o : G().outputs) WatchXdgOutput(*o);
}

// Gives the output holding the point, at distance 0, or else the nearest by squared distance; null
// when none has a size yet. Right and bottom edges lie outside: with outputs at 0 to 1920 and 1920
// to 3840, x = 1920 is 1 away from the first and 0 from the second.
const Output* OutputAt(int x, int y) {
    const Output* nearest = nullptr;
    long best = 0;
    for (auto& o : G().outputs) {
        const PixelRect& b = o->bounds;
        if (b.Empty()) continue;
        const long dx = x < b.left ? b.left - x : x >= b.right ? x - b.right + 1 : 0;
        const long dy = y < b.top ? b.top - y : y >= b.bottom ? y - b.bottom + 1 : 0;
        const long distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = o.get();
            best = distance;
        }
    }
    return nearest;
}

PixelRect DesktopBounds() {
    PixelRect all;
    for (auto& o : G().outputs) all = Union(all, o->bounds);
    return all.Empty() ? PixelRect{0, 0, 1024, 768} : all;
}

std::vector<MonitorInfo> ReadMonitors() {
    DispatchArrived();
    std::vector<MonitorInfo> monitors;
    for (auto& o : G().outputs) {
        // Skipping one without a size also passes the primary role to the next, since the flag is
        // whether the list is still empty.
        if (o->bounds.Empty()) continue;
        // Layer surfaces keep no panel's space unless asked: the work area is the output.
        monitors.push_back({o->bounds, o->bounds, float(std::max(o->scale, 1)), monitors.empty()});
    }
    if (monitors.empty()) monitors.push_back({DesktopBounds(), DesktopBounds(), 1, true});
    return monitors;
}

// Clears the flag as it reads it, so however many outputs changed since the last call, the news
// comes once.
unsigned TakeDesktopNews() {
    DispatchArrived();
    const bool changed = G().outputsChanged;
    G().outputsChanged = false;
    return changed ? unsigned(NEWS_MONITORS) : 0u;
}

// The compositor tells no client of other clients' full-screen windows.
std::optional<PixelRect> FullScreenWindowArea() { return std::nullopt; }

Point GetScreenSize() {
    const PixelRect all = DesktopBounds();
    return {all.right, all.bottom};
}

}  // namespace platform::wayland
