// The desktop's geometry over an L-shaped layout of two monitors of different heights and
// over a layout whose second monitor stands lower and to the left of the primary.
#include <gtest/gtest.h>

#include "shared/desktop.h"

namespace {

using platform::PixelRect;

platform::MonitorInfo Monitor(PixelRect r, bool primary = false) { return {r, r, 1.0f, primary}; }

// 1920 × 1080 on the left, 1280 × 1024 on its right, tops level: the corner
// 1920..3200 × 1024..1080 is dead.
const Monitors L_SHAPE{Monitor({0, 0, 1920, 1080}, true), Monitor({1920, 0, 3200, 1024})};
// The primary 1024 × 768 at 1280, 0 and a 1280 × 1024 monitor on its left, 200 lower.
const Monitors UNEVEN{Monitor({1280, 0, 2304, 768}, true), Monitor({0, 200, 1280, 1224})};

int IndexOf(const Monitors& monitors, const platform::MonitorInfo* monitor) {
    return monitor ? int(monitor - monitors.data()) : -1;
}

TEST(Desktop, MonitorsUnderAndNearPoints) {
    struct Case {
        const Monitors* monitors;
        float x, y;
        int at, nearest, under;
    };
    const Case cases[] = {
        {&L_SHAPE, 100, 100, 0, 0, 0},
        {&L_SHAPE, 1919.5f, 500, 0, 0, 0},
        {&L_SHAPE, 1920, 500, 1, 1, 1},    // the shared edge belongs to the right monitor
        {&L_SHAPE, 2500, 1050, -1, 1, 1},  // the dead corner: nearest and under is the one above
        {&L_SHAPE, 1925, 1075, -1, 0, 1},  // nearer the left one, but over the right one's column
        {&L_SHAPE, 2500, -300, -1, 1, 1},  // above the desktop: the monitor it would fall onto
        {&L_SHAPE, -50, 1200, -1, 0, 0},   // off the desktop's corner
        {&UNEVEN, 1300, 100, 0, 0, 0},
        {&UNEVEN, 600, 100, -1, 1, 1},  // above the lower monitor
        {&UNEVEN, 2000, 900, -1, 0, 0},
        {&UNEVEN, 1279, 1000, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(IndexOf(*c.monitors, MonitorAt(*c.monitors, c.x, c.y)), c.at);
        EXPECT_EQ(IndexOf(*c.monitors, &NearestMonitor(*c.monitors, c.x, c.y)), c.nearest);
        EXPECT_EQ(IndexOf(*c.monitors, &MonitorUnder(*c.monitors, c.x, c.y)), c.under);
    }
}

// The outer edges along a row or a column: where two monitors meet is no edge.
TEST(Desktop, OuterEdgesOfRowsAndColumns) {
    struct Case {
        const Monitors* monitors;
        bool row;
        float at;
        Span span;
    };
    const Case cases[] = {
        {&L_SHAPE, true, 0, {0, 3200}},        {&L_SHAPE, true, 1023, {0, 3200}},
        {&L_SHAPE, true, 1024, {0, 1920}},     {&L_SHAPE, true, 1079, {0, 1920}},
        {&L_SHAPE, true, -40, {0, 3200}},      {&L_SHAPE, true, 1300, {0, 1920}},
        {&L_SHAPE, false, 1919, {0, 1080}},    {&L_SHAPE, false, 1920, {0, 1024}},
        {&L_SHAPE, false, 5000, {0, 1024}},    {&UNEVEN, true, 100, {1280, 2304}},
        {&UNEVEN, true, 500, {0, 2304}},       {&UNEVEN, true, 1000, {0, 1280}},
        {&UNEVEN, false, 100, {200, 1224}},    {&UNEVEN, false, 1500, {0, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.row ? "row " : "column ") << c.at);
        EXPECT_EQ(c.row ? DesktopRow(*c.monitors, c.at) : DesktopColumn(*c.monitors, c.at), c.span);
    }
}

TEST(Desktop, DeadAreasAndTheNearestShownPoint) {
    struct Case {
        const Monitors* monitors;
        float x, y;
        bool dead;
        platform::Vector2 shown;
    };
    const Case cases[] = {
        {&L_SHAPE, 500, 500, false, {500, 500}},
        {&L_SHAPE, 2500, 1050, true, {2500, 1023}},
        {&L_SHAPE, 1930, 1070, true, {1919, 1070}},
        {&L_SHAPE, 3300, 500, false, {3199, 500}},  // off the desktop, not inside it
        {&UNEVEN, 300, 50, true, {300, 200}},
        {&UNEVEN, 2200, 1100, true, {2200, 767}},
        {&UNEVEN, 1280, 767, false, {1280, 767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(InDeadArea(*c.monitors, c.x, c.y), c.dead);
        const platform::Vector2 shown = NearestShownPoint(*c.monitors, c.x, c.y);
        EXPECT_FLOAT_EQ(shown.x, c.shown.x);
        EXPECT_FLOAT_EQ(shown.y, c.shown.y);
    }
    EXPECT_EQ(DesktopBounds(L_SHAPE), (PixelRect{0, 0, 3200, 1080}));
    EXPECT_EQ(DesktopBounds(UNEVEN), (PixelRect{0, 0, 2304, 1224}));
}

// A popup keeps a part of itself on one monitor; one that straddles two keeps its place.
TEST(Desktop, RectanglesKeepAPartOnAMonitor) {
    struct Case {
        float x, y;
        platform::Vector2 kept;
    };
    const Case cases[] = {
        {1800, 300, {1800, 300}},    // across the shared edge
        {3150, 300, {3104, 300}},    // past the right outer edge
        {2600, 1060, {2600, 960}},   // in the dead corner: onto the monitor above
        {-900, -900, {-288, -192}},  // off the top-left corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const platform::Vector2 kept = KeepRectOnMonitors(L_SHAPE, c.x, c.y, 384, 256, 96, 64);
        EXPECT_FLOAT_EQ(kept.x, c.kept.x);
        EXPECT_FLOAT_EQ(kept.y, c.kept.y);
    }
}

}  // namespace
