// Written by the overlay camera in flight/ (the monitors, reread when the server tells of a
// change, and the area of a full-screen active window); read by the flight, the idle car
// and the frame step. The functions answer questions about any list of monitors.
//
// The monitors together show the desktop: the car flies over all of them and crosses from
// one to another where they touch. Where they leave a part of their bounding box unshown
// (the empty corner of an L-shaped or uneven layout) is a dead area. Points are screen
// pixels from the screen's top-left corner.
#pragma once

#include <optional>
#include <vector>

#include "platform/maths.h"
#include "platform/monitors.h"

using Monitors = std::vector<platform::MonitorInfo>;

// The primary first; never empty.
inline Monitors g_monitors{{{0, 0, 1024, 768}, {0, 0, 1024, 768}, 1.0f, true}};
// The active window's area while it is full screen.
inline std::optional<platform::PixelRect> g_fullScreenArea;

// Both back to their values at start-up.
void ResetDesktop();

// An interval of screen pixels, low included, high not.
struct Span {
    float low = 0, high = 0;
    bool operator==(const Span&) const = default;
};

// The monitor that shows the point; null in a dead area or off the desktop.
const platform::MonitorInfo* MonitorAt(const Monitors& monitors, float x, float y);
// The monitor that shows the point or lies nearest to it.
const platform::MonitorInfo& NearestMonitor(const Monitors& monitors, float x, float y);
// The monitor the point is over: the one that shows it, else the nearest of those whose
// columns hold its x (so that a point above or below the desktop is over the monitor it
// would fall onto), else the nearest.
const platform::MonitorInfo& MonitorUnder(const Monitors& monitors, float x, float y);
// The pixel scale of the monitor the point is over (MonitorUnder), so that a popup whose
// centre crosses from one monitor to the next takes the scale of the one it entered.
float PixelScaleAt(const Monitors& monitors, float x, float y);
// The desktop's extent along the row y, from its outer left edge to its outer right edge:
// over the monitors whose rows hold y, else over those whose rows are nearest to it.
Span DesktopRow(const Monitors& monitors, float y);
// The same along the column x, from the outer top edge to the outer bottom edge.
Span DesktopColumn(const Monitors& monitors, float x);
// The smallest rectangle holding every monitor.
platform::PixelRect DesktopBounds(const Monitors& monitors);
// Inside the desktop's bounding box but on no monitor.
bool InDeadArea(const Monitors& monitors, float x, float y);
// The point itself where a monitor shows it, else the nearest point that one shows.
platform::Vector2 NearestShownPoint(const Monitors& monitors, float x, float y);
// The corner nearest (x, y) at which a rectangle of the size keeps the kept width and
// height of itself on one monitor: the corner itself when it does so already.
platform::Vector2 KeepRectOnMonitors(const Monitors& monitors, float x, float y, int width, int height,
                                     float keptWidth, float keptHeight);
