// Written by the panel's controls and by reading the user data file, which keeps them
// between runs; read by the subsystems they set up.
#pragma once

inline constexpr int VOLUME_MIN = 0, VOLUME_MAX = 100;  // the volume slider's range
inline int g_nVolume = 50;             // the panel's volume slider (107)
inline int g_bSoundButtonChecked = 0;  // the panel's sound button (653): checked mutes every sound
// The settings page's full-screen button (790): checked, a parked car hides while the active
// window on its monitor is full screen. The toy's own settings file keeps it, as the user
// data file has no key for it.
inline int g_bHideUnderFullScreen = 1;

// Read from the user data file at start-up and written back unchanged at exit.
inline int g_nScore = 0;
inline int g_nCarTexture = 0;
inline float g_fFuelLevel = 1.0f;
inline float g_fShocksLevel = 1.0f;
inline float g_fTiresLevel = 1.0f;
inline float g_fOilLevel = 1.0f;
inline int g_nTerrain = 0;  // which height image the terrain is built from
inline float g_fMilesTraveled = 0.0f;

// Every setting back to its value before the user data file is read.
void ResetSettings();
