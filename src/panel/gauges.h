// The dashboard's instruments: two altimeter needles and the altitude counter from the
// smoothed altitude, the compass needle from the heading, the speed counter.
#pragma once

#include "widgets/dialog.h"

// The altitude the altimeter shows, approaching the car's with a time constant of 0.2 s;
// it starts at 0 and moves only while the dashboard is shown.
inline float g_fGaugeAltitude = 0.0f;

void ResetGauges();
// Once per frame, after the car has moved: dt seconds of smoothing while the control
// panel shows its dashboard.
void UpdateGauges(float dt);
// The gauge's figure and value by its id; only reads, as the kit asks.
widgets::GaugeReading ReadPanelGauge(int gaugeId, void* userContext);
