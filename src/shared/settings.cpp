/*
 * Returns the settings to the same values that their declarations in the header give them.
 */
#include "shared/settings.h"

void ResetSettings() {
    g_nVolume = 50;
    g_bSoundButtonChecked = 0;
    g_bHideUnderFullScreen = 1;
    g_nScore = 0;
    g_nCarTexture = 0;
    g_fFuelLevel = g_fShocksLevel = g_fTiresLevel = g_fOilLevel = 1.0f;
    g_nTerrain = 0;
    g_fMilesTraveled = 0.0f;
}
