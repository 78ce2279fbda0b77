// The values the user data file ("KIVO.xml") keeps between runs, at their values before
// the file is read. Written by LoadUserData at start-up; the volume also by the panel.
#pragma once

inline int g_nScore = 0;
inline int g_nCarTexture = 0;
inline int g_nVolume = 50;  // the panel's volume slider, 0 to 100
inline float g_fFuelLevel = 1.0f;
inline float g_fShocksLevel = 1.0f;
inline float g_fTiresLevel = 1.0f;
inline float g_fOilLevel = 1.0f;
inline int g_nTerrain = 0;  // which height image the terrain is built from
inline float g_fMilesTraveled = 0.0f;

// Back to the values before the file is read (and the panel stand-in's, see user_data.h).
void ResetUserSettings();
