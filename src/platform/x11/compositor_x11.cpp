// The compositing manager: whether one owns the screen, so that popups get a 32-bit
// visual and real alpha, and whether it went away while the toy runs.
#include "window_x11.h"

#include <cstdio>

namespace platform {

namespace x11 {

namespace {

// A compositing manager can end while the toy runs (or restart, as when its settings
// change). Until one owns the screen again, 32-bit popups are shaped as the others are,
// since the server would show their see-through pixels black.
bool g_bCompositorGone = false;
uint64_t g_nextCompositorCheck = 0;

std::string CompositorSelection(Display* display) {
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    return name;
}

}  // namespace

bool Composited(const Window& window) { return window.blended && !g_bCompositorGone; }

// Once a second at most: asking who owns the selection is a round trip to the server.
void WatchCompositor() {
    const uint64_t now = SDL_GetTicks64();
    if (now < g_nextCompositorCheck) return;
    g_nextCompositorCheck = now + 1000;
    Display* display = nullptr;
    for (auto& window : g_windows)
        if (window->blended) display = window->display;
    if (!display) return;
    static const Atom selection = GetAtom(display, CompositorSelection(display).c_str());
    const bool gone = XGetSelectionOwner(display, selection) == None;
    if (gone == g_bCompositorGone) return;
    g_bCompositorGone = gone;
    for (auto& window : g_windows) {
        if (!window->blended) continue;
        window->picture.clear();  // shown again the other way at the next paint
        window->unshaped = false;
        window->invalid = true;
    }
}

const CompositorQuery& QueryCompositor() {
    static const CompositorQuery query = [] {
        CompositorQuery result;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return result;
        XVisualInfo visual{};
        if (XGetSelectionOwner(display, GetAtom(display, CompositorSelection(display).c_str())) != None &&
            XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual)) {
            result.running = true;
            result.argbVisual = visual.visualid;
        }
        XCloseDisplay(display);
        return result;
    }();
    return query;
}

bool HasCompositingManager() { return QueryCompositor().running; }

}  // namespace x11

}  // namespace platform
