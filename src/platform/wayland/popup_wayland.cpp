// Popups as overlay-layer surfaces: anchored at the output's top-left corner and placed
// by margins (negative ones reach past its edges), shown from double-buffered shared
// memory, paced by frame callbacks, taking the pointer only on their solid pixels. The
// compositor always blends, so the pictures go to it premultiplied, whole-window alpha
// applied by the toy itself. Also the message queue: input, due timers, then paints.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "driver_wayland.h"
#include "platform/picture_change.h"
#include "platform/process.h"
#include "wayland_backend.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace platform::wayland {

// Listeners hold raw pointers to the Popups, so each lives behind a unique_ptr: the list may grow
// without moving them.
std::vector<std::unique_ptr<Popup>> g_popups;
std::deque<Message> g_pending;

namespace {

// A compositor that draws no frame for a surface (one moved off every output) sends no
// frame callback: after this long the next picture goes anyway.
constexpr uint64_t FRAME_WAIT_MS = 100;

const uint32_t* Row(const uint32_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitchBytes);
}

// The picture's colours are laid over white, c = k·a + 255·(1 − a); the compositor wants
// k·a = c − (255 − a), and the window's alpha scales all four.
uint32_t Premultiplied(uint32_t pixel, uint32_t windowAlpha) {
    // With alpha 128 and channel 191, lift is 127 and the channel's own part 64; a window alpha of
    // 128 then gives alpha 64 and channel 32. Adding 127 before dividing by 255 rounds to the
    // nearest.
    const uint32_t alpha = pixel >> 24, lift = 255 - alpha;
    uint32_t result = ((alpha * windowAlpha + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        // A channel below lift would wrap round as unsigned, so it stops at 0. The result can't
        // exceed alpha, as premultiplied colours require.
        const uint32_t own = channel > lift ? channel - lift : 0;
        result |= ((own * windowAlpha + 127) / 255) << shift;
    }
    return result;
}

// Brings p.converted up to date from p.source within area, which must lie inside the picture. Each
// buffer's stale part grows by it, since none has this change yet; Submit copies it later.
void Convert(Popup& p, const PixelRect& area) {
    for (ShmBuffer& b : p.buffers) b.stale = Union(b.stale, area);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* from = p.source.data() + size_t(y) * p.pictureWidth;
        uint32_t* to = p.converted.data() + size_t(y) * p.pictureWidth;
        for (int x = area.left; x < area.right; ++x) to[x] = Premultiplied(from[x], uint32_t(p.alpha));
    }
}

void DestroyBuffer(ShmBuffer& b) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.pixels) munmap(b.pixels, b.bytes);
    b = ShmBuffer{};
}

void Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener BUFFER{Released};

// Makes shared memory of 4 bytes a pixel, so 300x200 takes 240000 bytes with rows of 1200. On
// false the old buffer is already gone. The release listener keeps b's address, so b must stay
// where it is.
bool MakeBuffer(ShmBuffer& b, int width, int height) {
    DestroyBuffer(b);
    const size_t bytes = size_t(width) * height * 4;
    const int fd = memfd_create("zephra-popup", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(G().shm, fd, int32_t(bytes));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive and libwayland has duplicated fd, so both can go at
    // once.
    wl_shm_pool_destroy(pool);
    close(fd);
    b.pixels = static_cast<uint32_t*>(memory);
    b.bytes = bytes;
    b.width = width;
    b.height = height;
    b.stale = {0, 0, width, height};
    wl_buffer_add_listener(b.buffer, &BUFFER, &b);
    return true;
}

ShmBuffer* FreeBuffer(Popup& p) {
    for (ShmBuffer& b : p.buffers) {
        // A busy buffer may still be read by the compositor, so it is neither written nor resized
        // until Released; one of the old size is replaced only once it is free.
        if (b.busy) continue;
        if ((b.width != p.pictureWidth || b.height != p.pictureHeight) &&
            !MakeBuffer(b, p.pictureWidth, p.pictureHeight))
            return nullptr;
        return &b;
    }
    return nullptr;
}

void Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
    Popup& p = *static_cast<Popup*>(data);
    // The ack must come before the commit that attaches a buffer. The size offered is ignored, as
    // ApplyMargins asked for a fixed one; Submit then sends the picture that was waiting.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    p.configured = true;
    Submit(p);
}

// A compositor closes the layer surfaces of an output that goes away: the popup gets a
// new one on an output that stays. Closed again at once, it is the compositor's will.
constexpr uint64_t CLOSED_AGAIN_MS = 1000;

void Closed(void* data, zwlr_layer_surface_v1*) {
    Popup& p = *static_cast<Popup*>(data);
    const uint64_t now = NowMilliseconds();
    // Closed at 5000 ms, it is reopened; closed again at 5600, within the 1000, the window gets a
    // Close message instead. Reopening waits for PeekMessage, after the whole batch of events.
    if (p.closedAt && now - p.closedAt < CLOSED_AGAIN_MS) {
        g_pending.push_back(Message{WindowOf(&p), MessageType::Close});
        return;
    }
    p.closedAt = now;
    p.reopen = true;
}

const zwlr_layer_surface_v1_listener LAYER{Configure, Closed};

void ApplyMargins(Popup& p) {
    // Margins count from the output's own corner: on an output starting at 1920, x = 1900 gives a
    // left margin of -20. They take effect at the next commit, which is the caller's.
    const PixelRect origin = p.output ? p.output->bounds : PixelRect{};
    zwlr_layer_surface_v1_set_size(p.layer, uint32_t(p.width), uint32_t(p.height));
    zwlr_layer_surface_v1_set_margin(p.layer, p.y - origin.top, 0, 0, p.x - origin.left);
    p.shownX = p.x;
    p.shownY = p.y;
}

void SetInputRegion(Popup& p) {
    wl_region* region = wl_compositor_create_region(G().compositor);
    // With no rectangles the region is empty and the pointer goes through everywhere; a null
    // region would take it everywhere.
    for (const PixelRect& r : p.inputRects) wl_region_add(region, r.left, r.top, r.Width(), r.Height());
    wl_surface_set_input_region(p.surface, region);
    wl_region_destroy(region);
}

// The output is fixed when a layer surface is made, so the popup's centre picks it here. Any
// earlier layer must be destroyed first, as the pointers are overwritten.
void MakeLayer(Popup& p) {
    p.output = OutputAt(p.x + p.width / 2, p.y + p.height / 2);
    p.surface = wl_compositor_create_surface(G().compositor);
    p.layer = zwlr_layer_shell_v1_get_layer_surface(G().layerShell, p.surface, p.output ? p.output->output : nullptr,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "zephra");
    zwlr_layer_surface_v1_add_listener(p.layer, &LAYER, &p);
    zwlr_layer_surface_v1_set_anchor(p.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed exactly where asked, whatever space panels keep for themselves.
    zwlr_layer_surface_v1_set_exclusive_zone(p.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(p.layer, p.keyboardMode);
    ApplyMargins(p);
    SetInputRegion(p);
    // The protocol wants a first commit without a buffer, which the compositor answers with
    // Configure; until then Submit holds back.
    wl_surface_commit(p.surface);
    p.configured = false;
    p.placeDirty = false;
    p.regionDirty = false;
    p.reopen = false;
    // The new surface has shown nothing yet.
    p.pictureDirty = !p.source.empty();
    p.damage = {0, 0, p.pictureWidth, p.pictureHeight};
}

void DestroyLayer(Popup& p) {
    // An old callback left alive would clear p.frame of the new surface when it fired. The source
    // and converted pictures are kept, so the next layer shows them without a new paint.
    if (p.frame) wl_callback_destroy(p.frame);
    p.frame = nullptr;
    if (p.layer) zwlr_layer_surface_v1_destroy(p.layer);
    if (p.surface) wl_surface_destroy(p.surface);
    p.layer = nullptr;
    p.surface = nullptr;
    for (ShmBuffer& b : p.buffers) DestroyBuffer(b);
}

void FrameDone(void* data, wl_callback* callback, uint32_t) {
    Popup& p = *static_cast<Popup*>(data);
    wl_callback_destroy(callback);
    p.frame = nullptr;
    Submit(p);
}

const wl_callback_listener FRAME{FrameDone};

void CheckFrames() {
    const uint64_t now = NowMilliseconds();
    for (auto& popup : g_popups) {
        Popup& p = *popup;
        if (!p.frame || now - p.frameSince < FRAME_WAIT_MS) continue;
        wl_callback_destroy(p.frame);
        p.frame = nullptr;
        Submit(p);
    }
}

bool NextTimer(Message& message) {
    const uint64_t now = NowMilliseconds();
    for (auto& popup : g_popups)
        for (auto& timer : popup->timers)
            if (timer.due <= now) {
                // Counted from now, not from the missed time: with interval 40 and due 1000, a
                // call at 1100 sends one message and sets 1140, so late timers don't pile up.
                timer.due = now + timer.interval;
                message = Message{WindowOf(popup.get()), MessageType::Timer, timer.id};
                return true;
            }
    return false;
}

bool NextPaint(Message& message) {
    for (auto& popup : g_popups)
        if (popup->invalid) {
            // Cleared before the paint runs, so a window invalidated while painting is painted
            // again.
            popup->invalid = false;
            message = Message{WindowOf(popup.get()), MessageType::Paint};
            return true;
        }
    return false;
}

bool NextPending(Message& message) {
    if (g_pending.empty()) return false;
    message = g_pending.front();
    g_pending.pop_front();
    return true;
}

}  // namespace

Popup* FindPopup(wl_surface* surface) {
    for (auto& popup : g_popups)
        if (popup->surface == surface) return popup.get();
    return nullptr;
}

void ForgetOutput(const Output* output) {
    CoverOutputs();
    for (auto& popup : g_popups)
        if (popup->output == output) {
            DestroyLayer(*popup);
            MakeLayer(*popup);
        }
}

void SetKeyboardMode(Popup& p, uint32_t mode) {
    if (p.keyboardMode == mode || !p.layer) return;
    p.keyboardMode = mode;
    zwlr_layer_surface_v1_set_keyboard_interactivity(p.layer, mode);
    wl_surface_commit(p.surface);
}

// Sends whatever is dirty in one commit, or leaves the flags set for a later call when it can't
// yet. Configure, FrameDone and CheckFrames call it again, so changes made while a frame is
// pending are merged into the next.
void Submit(Popup& p) {
    if (!p.shown || !p.layer) return;
    if (OutputAt(p.x + p.width / 2, p.y + p.height / 2) != p.output && !InDrag(p)) {
        // A layer surface lives on one output: crossing to another takes a new one, once
        // a drag on it is over, as the compositor's grab of the pointer ends with it.
        DestroyLayer(p);
        MakeLayer(p);
        // The new surface takes no buffer before its Configure, which calls Submit again.
        return;
    }
    if (!p.configured || p.frame) return;
    const bool attach = p.pictureDirty && p.pictureWidth > 0;
    if (!attach && !p.placeDirty && !p.regionDirty) return;
    if (attach) {
        ShmBuffer* b = FreeBuffer(p);
        if (!b) return;  // both are on screen: the next release brings the picture
        // Only what changed since this buffer last went to the compositor.
        for (int y = b->stale.top; y < b->stale.bottom; ++y)
            std::memcpy(b->pixels + size_t(y) * b->width + b->stale.left,
                        p.converted.data() + size_t(y) * p.pictureWidth + b->stale.left, size_t(b->stale.Width()) * 4);
        b->stale = {};
        wl_surface_attach(p.surface, b->buffer, 0, 0);
        // The damage is what changed since the last picture was attached, not what was stale in
        // this buffer, which may reach further back.
        wl_surface_damage_buffer(p.surface, p.damage.left, p.damage.top, p.damage.Width(), p.damage.Height());
        b->busy = true;
        p.damage = {};
        p.pictureDirty = false;
    }
    if (p.placeDirty) ApplyMargins(p);
    if (p.regionDirty) SetInputRegion(p);
    p.placeDirty = p.regionDirty = false;
    // The callback belongs to the commit that follows it, so it must be asked for before.
    p.frame = wl_surface_frame(p.surface);
    wl_callback_add_listener(p.frame, &FRAME, &p);
    p.frameSince = NowMilliseconds();
    wl_surface_commit(p.surface);
}

Window* CreatePopupWindow(const WindowClass& windowClass, const char* title, int x, int y, int width, int height) {
    if (!Connection()) return nullptr;
    auto popup = std::make_unique<Popup>();
    popup->windowClass = windowClass;
    popup->title = title;
    popup->x = x;
    popup->y = y;
    popup->width = width;
    popup->height = height;
    // No buffer yet: the surface stays unmapped until it is placed and painted.
    MakeLayer(*popup);
    g_popups.push_back(std::move(popup));
    return WindowOf(g_popups.back().get());
}

void PlaceWindow(Window& window, ZOrder, int x, int y, int width, int height) {
    // Every popup is in the overlay layer, above the windows: there is no other band.
    Popup& p = PopupOf(window);
    if (x != p.x || y != p.y || width != p.width || height != p.height) {
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
        p.placeDirty = true;
    }
    p.shown = true;
    Submit(p);
}

void InvalidateWindow(Window& window) { PopupOf(window).invalid = true; }

void SetWindowAlpha(Window& window, uint8_t alpha) {
    Popup& p = PopupOf(window);
    if (alpha == p.alpha) return;
    p.alpha = alpha;
    if (p.source.empty()) return;
    const PixelRect whole{0, 0, p.pictureWidth, p.pictureHeight};
    // Done over from p.source, as p.converted is already scaled by the old alpha. Before the first
    // picture only the value is stored, for PaintWindow to use.
    Convert(p, whole);
    p.damage = whole;
    p.pictureDirty = true;
    Submit(p);
}

bool HasCompositingManager() { return true; }

// Compares the new picture with p.source and takes over only the part that differs; a null changed
// means look everywhere. A new size starts both copies over and takes the whole.
void PaintWindow(Window& window, const uint32_t* pixels, int width, int height, int pitchBytes,
                 const PixelRect* changed) {
    Popup& p = PopupOf(window);
    const bool sameSize = p.pictureWidth == width && p.pictureHeight == height && !p.source.empty();
    const PixelRect whole{0, 0, width, height};
    if (!sameSize) {
        p.pictureWidth = width;
        p.pictureHeight = height;
        p.source.assign(size_t(width) * height, 0);
        p.converted.assign(size_t(width) * height, 0);
    }
    const PixelRect area = sameSize ? ChangedPart(pixels, pitchBytes, p.source.data(), width * 4,
                                                  changed ? Clip(*changed, width, height) : whole)
                                    : whole;
    if (!area.Empty()) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(p.source.data() + size_t(y) * width + area.left, Row(pixels, pitchBytes, y) + area.left,
                        size_t(area.Width()) * 4);
        Convert(p, area);
        p.damage = Union(p.damage, area);
        p.pictureDirty = true;
        // Read from p.source, so fading the window doesn't change where it takes the pointer. The
        // region is sent only when the rectangles differ.
        std::vector<PixelRect> rects = SolidRectangles(p.source.data(), width, height, width * 4);
        if (rects != p.inputRects) {
            p.inputRects = std::move(rects);
            p.regionDirty = true;
        }
    }
    Submit(p);
}

void SetWindowTimer(Window& window, unsigned id, unsigned milliseconds) {
    wayland::KillWindowTimer(window, id);
    constexpr unsigned TIMER_MINIMUM_MS = 10;
    // A timer of 0 ms would be due at each PeekMessage, and as timers go before paints, no paint
    // would get through; 0 becomes 10.
    const uint32_t interval = std::max(TIMER_MINIMUM_MS, milliseconds);
    PopupOf(window).timers.push_back({id, interval, NowMilliseconds() + interval});
}

void KillWindowTimer(Window& window, unsigned id) {
    std::erase_if(PopupOf(window).timers, [id](const Popup::Timer& timer) { return timer.id == id; });
}

bool PeekMessage(Message& message) {
    if (!Connection()) return false;
    // Quit goes ahead of all else and comes back on each call while it is requested.
    if (IsQuitRequested()) {
        message = Message{nullptr, MessageType::Quit};
        return true;
    }
    if (NextPending(message)) return true;
    DispatchArrived();
    // After the events, the outputs that went away are gone from the list.
    for (auto& popup : g_popups)
        if (popup->reopen) {
            DestroyLayer(*popup);
            MakeLayer(*popup);
        }
    HandOverKeyboard();
    RepeatKeys(NowMilliseconds());
    CheckFrames();
    // Pending messages are looked at again because the events, and the steps since, may have
    // queued some. Timers go before paints, so a paint shows what due timers have changed.
    if (NextPending(message) || NextTimer(message) || NextPaint(message)) return true;
    wl_display_flush(G().display);
    return false;
}

long DispatchMessage(const Message& message) {
    if (!message.window) return 0;
    Popup& p = PopupOf(*message.window);
    return p.windowClass.procedure ? p.windowClass.procedure(*message.window, message) : 0;
}

void WaitMessage(double seconds) {
    if (!Connection() || !g_pending.empty()) return;
    const uint64_t now = NowMilliseconds();
    double wait = seconds;
    // Shortens the wait to the nearest deadline: with 1 s asked and a timer due in 30 ms it is
    // 0.03 s. A deadline already past gives 0 and not an unsigned wrap.
    const auto until = [&](uint64_t due) { wait = std::min(wait, due > now ? (due - now) / 1000.0 : 0.0); };
    for (const auto& popup : g_popups) {
        if (popup->invalid) return;
        for (const auto& timer : popup->timers) until(timer.due);
        if (popup->frame) until(popup->frameSince + FRAME_WAIT_MS);
    }
    if (const std::optional<uint64_t> repeat = NextRepeat()) until(*repeat);
    WaitForEvents(wait);
}

// Holds only for a Window made by CreatePopupWindow, which is really a Popup.
const char* GetWindowTitle(const Window& window) { return reinterpret_cast<const Popup&>(window).title.c_str(); }

}  // namespace platform::wayland
