/*
 * Answers where points and rectangles lie on a list of monitors whose right and bottom edges are
 * excluded. Outside measures how far a value lies from an interval, and Least turns such measures
 * into a choice of monitor. The point queries try the monitor that holds the point first and fall
 * back on the nearest one. DesktopRow and DesktopColumn share Extent and only swap the axes. The
 * queries work on the list they are handed; ResetDesktop alone writes the shared state.
 */
#include "shared/desktop.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::MonitorInfo;
using platform::PixelRect;

namespace {

bool Holds(const PixelRect& r, float x, float y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// How far the point lies outside the interval [low, high), 0 inside.
float Outside(float value, float low, float high) {
    // The + 1 counts from the last pixel inside, since high itself is excluded: for [0, 1024),
    // both -1 and 1024 are 1 outside.
    return value < low ? low - value : (value >= high ? value - high + 1 : 0.0f);
}

float Distance(const PixelRect& r, float x, float y) {
    // Zero on the monitor, a straight line beside or above it, and the diagonal to the corner
    // elsewhere.
    return std::hypot(Outside(x, float(r.left), float(r.right)), Outside(y, float(r.top), float(r.bottom)));
}

// The monitor with the lowest cost; on a tie the one listed first wins, as the comparison is
// strict. An infinite cost rules a monitor out, so the result is null when all are ruled out or
// the list is empty.
template <typename Cost>
const MonitorInfo* Least(const Monitors& monitors, Cost cost) {
    const MonitorInfo* best = nullptr;
    float bestCost = std::numeric_limits<float>::infinity();
    for (const MonitorInfo& monitor : monitors)
        if (const float c = cost(monitor); c < bestCost) {
            bestCost = c;
            best = &monitor;
        }
    return best;
}

}  // namespace

void ResetDesktop() {
    // One monitor has to stay in the list, because NearestMonitor dereferences its result without
    // a check.
    g_monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 768}, 1.0f, true}};
    g_fullScreenArea.reset();
}

const MonitorInfo* MonitorAt(const Monitors& monitors, float x, float y) {
    for (const MonitorInfo& monitor : monitors)
        if (Holds(monitor.bounds, x, y)) return &monitor;
    return nullptr;
}

const MonitorInfo& NearestMonitor(const Monitors& monitors, float x, float y) {
    // Needs a non-empty list and finite coordinates, otherwise Least has nothing to return.
    return *Least(monitors, [&](const MonitorInfo& m) { return Distance(m.bounds, x, y); });
}

const MonitorInfo& MonitorUnder(const Monitors& monitors, float x, float y) {
    if (const MonitorInfo* shown = MonitorAt(monitors, x, y)) return *shown;
    // Monitors whose columns miss x cost infinity, so only the vertical distance decides among the
    // rest. If none is left, below is null and the plain nearest monitor is taken.
    const MonitorInfo* below = Least(monitors, [&](const MonitorInfo& m) {
        return Outside(x, float(m.bounds.left), float(m.bounds.right)) > 0
                   ? std::numeric_limits<float>::infinity()
                   : Outside(y, float(m.bounds.top), float(m.bounds.bottom));
    });
    return below ? *below : NearestMonitor(monitors, x, y);
}

float PixelScaleAt(const Monitors& monitors, float x, float y) { return MonitorUnder(monitors, x, y).scale; }

namespace {

// The extent across over the monitors whose [low, high) along holds the value, else over
// those nearest to it along.
template <typename Along, typename Across>
Span Extent(const Monitors& monitors, float value, Along along, Across across) {
    // The first pass finds the smallest distance along, which is 0 when a monitor holds the value;
    // the second joins the monitors at that distance. With columns 0 to 1024 over rows 0 to 768
    // and columns 1024 to 2944 over rows 0 to 1080, y = 900 gives 1024 to 2944.
    float nearest = std::numeric_limits<float>::infinity();
    for (const MonitorInfo& monitor : monitors) {
        const Span a = along(monitor.bounds);
        nearest = std::min(nearest, Outside(value, a.low, a.high));
    }
    // Inverted, so that the first monitor joined sets both ends. A gap between joined monitors
    // counts as part of the span.
    Span span{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (const MonitorInfo& monitor : monitors) {
        const Span a = along(monitor.bounds);
        if (Outside(value, a.low, a.high) > nearest) continue;
        const Span b = across(monitor.bounds);
        span = {std::min(span.low, b.low), std::max(span.high, b.high)};
    }
    return span;
}

Span Rows(const PixelRect& r) { return {float(r.top), float(r.bottom)}; }
Span Columns(const PixelRect& r) { return {float(r.left), float(r.right)}; }

}  // namespace

Span DesktopRow(const Monitors& monitors, float y) { return Extent(monitors, y, Rows, Columns); }

Span DesktopColumn(const Monitors& monitors, float x) { return Extent(monitors, x, Columns, Rows); }

PixelRect DesktopBounds(const Monitors& monitors) {
    PixelRect bounds;
    for (const MonitorInfo& monitor : monitors) bounds = platform::Union(bounds, monitor.bounds);
    return bounds;
}

bool InDeadArea(const Monitors& monitors, float x, float y) {
    return Holds(DesktopBounds(monitors), x, y) && !MonitorAt(monitors, x, y);
}

platform::Vector2 NearestShownPoint(const Monitors& monitors, float x, float y) {
    if (MonitorAt(monitors, x, y)) return {x, y};
    const PixelRect& r = NearestMonitor(monitors, x, y).bounds;
    // The - 1 keeps the point on a shown pixel: (1100, -5) beside a 1024 by 768 monitor at the
    // origin becomes (1023, 0).
    return {std::clamp(x, float(r.left), float(r.right - 1)), std::clamp(y, float(r.top), float(r.bottom - 1))};
}

platform::Vector2 KeepRectOnMonitors(const Monitors& monitors, float x, float y, int width, int height,
                                     float keptWidth, float keptHeight) {
    platform::Vector2 best{x, y};
    float bestMove = std::numeric_limits<float>::infinity();
    for (const MonitorInfo& monitor : monitors) {
        const PixelRect& r = monitor.bounds;
        // The corner may go left until only keptWidth still shows, and right until keptWidth is
        // left before the edge: with columns 0 to 1024, width 384 and 100 kept, x stays within
        // -284 to 924. The kept size is capped at the monitor's own, and must not exceed the
        // rectangle's, or the bounds could cross, which std::clamp does not allow.
        const float cx = std::clamp(x, r.left + std::min(keptWidth, float(r.Width())) - float(width),
                                    float(r.right) - std::min(keptWidth, float(r.Width())));
        const float cy = std::clamp(y, r.top + std::min(keptHeight, float(r.Height())) - float(height),
                                    float(r.bottom) - std::min(keptHeight, float(r.Height())));
        const float move = std::hypot(cx - x, cy - y);
        // The smallest shift wins, so a corner that already fits on one of the monitors moves by 0
        // and comes back unchanged.
        if (move < bestMove) {
            bestMove = move;
            best = {cx, cy};
        }
    }
    return best;
}
