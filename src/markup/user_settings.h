// Values the user data file keeps between runs.
#pragma once

inline int g_nVolume = 50;  // the panel's volume slider, 0 to 100
