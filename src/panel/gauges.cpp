/*
 * Supplies the dashboard's gauges with values. UpdateGauges smooths the altitude into
 * g_fGaugeAltitude once per frame, and ReadPanelGauge, given to the panel as its callback, picks a
 * reading by gauge id without changing any state.
 */
#include "panel/gauges.h"

#include <algorithm>
#include <cmath>

#include "panel/panel_dialogs.h"
#include "platform/maths.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

namespace {

constexpr float ALTIMETER_TIME_CONSTANT = 0.2f;
constexpr float SPEED_READOUT_SCALE = 8.75f;
// These lie inside the frames PANEL_ROWS draws at 271, 77 and 51, 188; move each pair together.
constexpr float SPEED_COUNTER_X = 271, SPEED_COUNTER_Y = 82;
constexpr float ALTITUDE_COUNTER_X = 55, ALTITUDE_COUNTER_Y = 192;

// The whole part of a value that a counter can show: negative values show 0.
unsigned WholePart(float value) { return value > 0 ? unsigned(std::min(value, 4.0e9f)) : 0u; }

}  // namespace

void ResetGauges() { g_fGaugeAltitude = 0.0f; }

void UpdateGauges(float dt) {
    if (g_nInputDialog != PANEL_DIALOG || g_nPanelPage != widgets::PAGE_DASHBOARD || !g_bShowPanel) return;
    g_fGaugeAltitude = platform::SmoothApproach(g_fGaugeAltitude, g_fAltitude, ALTIMETER_TIME_CONSTANT, dt);
}

widgets::GaugeReading ReadPanelGauge(int gaugeId, void*) {
    using widgets::GaugeFigure;
    switch (gaugeId) {
    // At an altitude of 1500 the needles get 1.5 and 15.
    case ID_ALTIMETER_SHORT: return {GaugeFigure::Needle, g_fGaugeAltitude * 0.001f};
    case ID_ALTIMETER_LONG: return {GaugeFigure::Needle, g_fGaugeAltitude * 0.01f};
    case ID_COMPASS: return {GaugeFigure::Needle, g_fHeading};
    // Reversing counts as speed too: -4 gives -35, shown as 35.
    case ID_SPEED:
        return {GaugeFigure::Counter3, 0, WholePart(std::fabs(g_fCarSpeed * SPEED_READOUT_SCALE)), SPEED_COUNTER_X,
                SPEED_COUNTER_Y};
    case ID_ALTITUDE:
        return {GaugeFigure::Counter5, 0, WholePart(g_fGaugeAltitude), ALTITUDE_COUNTER_X, ALTITUDE_COUNTER_Y};
    default: return {};
    }
}
