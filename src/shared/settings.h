// Written by the panel's controls and by reading the user data file, which keeps them
// between runs; read by the subsystems they set up. After reading the file, start-up shows
// them on the panel (ShowSettingsOnPanel).
#pragma once

inline int g_nVolume = 50;  // the panel's volume slider, 0 to 100
// The panel's sound button (653) checked: every sound is muted. The user data file keeps
// it as SOUND_ON, 1 for checked.
inline int g_bSoundMuted = 0;

// Every setting back to its value before the user data file is read.
void ResetSettings();
