// Written by the panel's controls and by reading the user data file, which keeps them
// between runs; read by the subsystems they set up.
#pragma once

inline int g_nVolume = 50;  // the panel's volume slider, 0 to 100

// Every setting back to its value before the user data file is read.
void ResetSettings();
