#include "shared/settings.h"

void ResetSettings() {
    g_nVolume = 50;
    g_bSoundMuted = 0;
}
