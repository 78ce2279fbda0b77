#include "platform/monitors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::x11 {
namespace {

// A connection of our own: its events are the desktop's news, read without disturbing the
// windows' connection, and its round trips wait for nothing else.
struct DesktopConnection {
    Display* display = nullptr;
    ::Window root = 0;
    int randrEvents = -1;  // RandR's first event code, -1 without RandR 1.5
    ::Window watchedWindow = 0;  // the active window whose state changes we hear of
    Atom workArea = 0, currentDesktop = 0, resources = 0, activeWindow = 0, state = 0, fullScreen = 0;
};

bool HasMonitorsRequest(Display* display, int& eventBase) {
    int errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

DesktopConnection& Connection() {
    static DesktopConnection connection = [] {
        DesktopConnection c;
        c.display = XOpenDisplay(nullptr);
        if (!c.display) return c;
        c.root = DefaultRootWindow(c.display);
        c.workArea = XInternAtom(c.display, "_NET_WORKAREA", False);
        c.currentDesktop = XInternAtom(c.display, "_NET_CURRENT_DESKTOP", False);
        c.resources = XInternAtom(c.display, "RESOURCE_MANAGER", False);
        c.activeWindow = XInternAtom(c.display, "_NET_ACTIVE_WINDOW", False);
        c.state = XInternAtom(c.display, "_NET_WM_STATE", False);
        c.fullScreen = XInternAtom(c.display, "_NET_WM_STATE_FULLSCREEN", False);
        int eventBase = 0;
        if (HasMonitorsRequest(c.display, eventBase)) {
            c.randrEvents = eventBase;
            XRRSelectInput(c.display, c.root,
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        }
        XSelectInput(c.display, c.root, PropertyChangeMask);
        XFlush(c.display);
        return c;
    }();
    return connection;
}

// Requests about windows that may be gone by the time the server reads them fail
// harmlessly: the failure is noted instead of ending the program.
bool g_bRequestFailed = false;
int NoteFailure(Display*, XErrorEvent*) {
    g_bRequestFailed = true;
    return 0;
}

struct FailureTrap {
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
    explicit FailureTrap(Display* d) : display(d) {
        XSync(display, False);
        g_bRequestFailed = false;
        previous = XSetErrorHandler(NoteFailure);
    }
    ~FailureTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
};

// The property's 32-bit items (longs in Xlib's hands); empty when it is missing.
std::vector<long> LongsProperty(Display* display, ::Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
}

std::string StringProperty(Display* display, ::Window window, Atom property) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

// Xft.dpi of the resource database as the root window holds it now (the copy Xlib takes
// when it connects would miss a change); 0 when it is not set.
float ResourceDpi(const DesktopConnection& c) {
    const std::string resources = StringProperty(c.display, c.root, c.resources);
    for (size_t at = 0; at < resources.size();) {
        const size_t end = std::min(resources.find('\n', at), resources.size());
        const std::string line = resources.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        const float dpi = std::strtof(line.c_str() + 8, nullptr);
        return dpi > 0 && dpi < 2000 ? dpi : 0;
    }
    return 0;
}

float PixelScale(const DesktopConnection& c) {
    if (const float dpi = ResourceDpi(c); dpi > 0) return std::clamp(dpi / 96.0f, 1.0f, 4.0f);
    if (const char* scale = std::getenv("GDK_SCALE")) {
        const float value = std::strtof(scale, nullptr);
        if (value >= 1 && value <= 4) return value;
    }
    return 1;
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    const PixelRect c{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    return c.Empty() ? PixelRect{} : c;
}

// The work area of the current workspace, as the window manager publishes it.
std::optional<PixelRect> WorkArea(const DesktopConnection& c) {
    const std::vector<long> areas = LongsProperty(c.display, c.root, c.workArea, XA_CARDINAL);
    const std::vector<long> current = LongsProperty(c.display, c.root, c.currentDesktop, XA_CARDINAL);
    size_t index = current.empty() ? 0 : size_t(std::max(0L, current[0]));
    if (areas.size() < 4 * (index + 1)) index = 0;
    if (areas.size() < 4) return std::nullopt;
    const long* a = &areas[4 * index];
    return PixelRect{int(a[0]), int(a[1]), int(a[0] + a[2]), int(a[1] + a[3])};
}

std::vector<MonitorInfo> RandrMonitors(const DesktopConnection& c) {
    std::vector<MonitorInfo> monitors;
    if (c.randrEvents < 0) return monitors;
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(c.display, c.root, True, &count);
    for (int i = 0; i < count; ++i)
        if (list[i].width > 0 && list[i].height > 0)
            monitors.push_back({{list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height},
                                {},
                                1,
                                list[i].primary != 0});
    if (list) XRRFreeMonitors(list);
    return monitors;
}

std::vector<MonitorInfo> XineramaMonitors(const DesktopConnection& c) {
    std::vector<MonitorInfo> monitors;
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(c.display, &eventBase, &errorBase) || !XineramaIsActive(c.display))
        return monitors;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(c.display, &count);
    for (int i = 0; i < count; ++i)
        if (screens[i].width > 0 && screens[i].height > 0)
            monitors.push_back({{screens[i].x_org, screens[i].y_org, screens[i].x_org + screens[i].width,
                                 screens[i].y_org + screens[i].height},
                                {},
                                1,
                                i == 0});
    if (screens) XFree(screens);
    return monitors;
}

MonitorInfo WholeScreen(const DesktopConnection& c) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (c.display && XGetGeometry(c.display, c.root, &root, &x, &y, &width, &height, &border, &depth) &&
        width > 0 && height > 0)
        return {{0, 0, int(width), int(height)}, {}, 1, true};
    return {{0, 0, 1024, 768}, {}, 1, true};
}

bool IsFullScreen(const DesktopConnection& c, ::Window window) {
    for (long atom : LongsProperty(c.display, window, c.state, XA_ATOM))
        if (Atom(atom) == c.fullScreen) return true;
    return false;
}

::Window ActiveWindow(const DesktopConnection& c) {
    const std::vector<long> active = LongsProperty(c.display, c.root, c.activeWindow, XA_WINDOW);
    return active.empty() ? 0 : ::Window(active[0]);
}

// Hears of the active window's state changes from now on, and no longer of the last one's.
void WatchActiveWindow(DesktopConnection& c) {
    const ::Window active = ActiveWindow(c);
    if (active == c.watchedWindow) return;
    const FailureTrap trap(c.display);
    if (c.watchedWindow) XSelectInput(c.display, c.watchedWindow, NoEventMask);
    if (active) XSelectInput(c.display, active, PropertyChangeMask);
    c.watchedWindow = active;
}

}  // namespace

std::vector<MonitorInfo> ReadMonitors() {
    const DesktopConnection& c = Connection();
    if (!c.display) return {WholeScreen(c)};
    std::vector<MonitorInfo> monitors = RandrMonitors(c);
    if (monitors.empty()) monitors = XineramaMonitors(c);
    if (monitors.empty()) monitors = {WholeScreen(c)};
    // Without a primary among them the first is taken; it goes first either way.
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
    std::rotate(monitors.begin(), primary == monitors.end() ? monitors.begin() : primary, primary == monitors.end() ? monitors.begin() + 1 : primary + 1);
    for (size_t i = 0; i < monitors.size(); ++i) monitors[i].primary = i == 0;
    const std::optional<PixelRect> work = WorkArea(c);
    const float scale = PixelScale(c);
    for (MonitorInfo& monitor : monitors) {
        const PixelRect free = work ? Intersection(monitor.bounds, *work) : PixelRect{};
        monitor.work = free.Empty() ? monitor.bounds : free;
        monitor.scale = scale;
    }
    return monitors;
}

unsigned TakeDesktopNews() {
    DesktopConnection& c = Connection();
    if (!c.display) return 0;
    unsigned news = 0;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        if (c.randrEvents >= 0 && (event.type == c.randrEvents + RRScreenChangeNotify ||
                                   event.type == c.randrEvents + RRNotify)) {
            XRRUpdateConfiguration(&event);
            news |= NEWS_MONITORS;
        } else if (event.type == PropertyNotify) {
            const Atom atom = event.xproperty.atom;
            if (event.xproperty.window == c.root) {
                if (atom == c.workArea || atom == c.currentDesktop || atom == c.resources) news |= NEWS_MONITORS;
                if (atom == c.activeWindow) news |= NEWS_ACTIVE_WINDOW;
            } else if (atom == c.state) {
                news |= NEWS_ACTIVE_WINDOW;
            }
        }
    }
    if (news & NEWS_ACTIVE_WINDOW) WatchActiveWindow(c);
    return news;
}

std::optional<PixelRect> FullScreenWindowArea() {
    DesktopConnection& c = Connection();
    if (!c.display) return std::nullopt;
    WatchActiveWindow(c);
    const FailureTrap trap(c.display);
    const ::Window active = c.watchedWindow;
    if (!active || !IsFullScreen(c, active)) return std::nullopt;
    XWindowAttributes attributes{};
    ::Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(c.display, active, &attributes) ||
        !XTranslateCoordinates(c.display, active, c.root, 0, 0, &x, &y, &child) || g_bRequestFailed)
        return std::nullopt;
    return PixelRect{x, y, x + attributes.width, y + attributes.height};
}

}  // namespace platform::x11
