// The monitors that together show the desktop, and what the server tells about them while
// the program runs. Rectangles are in screen pixels from the screen's top-left corner.
#pragma once

#include <optional>
#include <vector>

#include "platform/pixel_rect.h"

namespace platform {

struct MonitorInfo {
    PixelRect bounds;
    PixelRect work;     // the part of bounds that panels and docks leave free
    float scale = 1;    // device pixels per logical pixel
    bool primary = false;
    bool operator==(const MonitorInfo&) const = default;
};

// The monitors as the server shows them now, the primary first; never empty: a server
// that tells of no monitor has the whole screen as its one monitor.
std::vector<MonitorInfo> ReadMonitors();

enum DesktopNews : unsigned {
    NEWS_MONITORS = 1,       // monitors, their arrangement, work areas or pixel scale changed
    NEWS_ACTIVE_WINDOW = 2,  // another window became active, or the active one changed state
};
// What the server told since the last call, as DesktopNews bits; 0 when nothing. It only
// reads what has already arrived and never waits.
unsigned TakeDesktopNews();

// The screen area of the active window while it is full screen; none otherwise.
std::optional<PixelRect> FullScreenWindowArea();

}  // namespace platform
