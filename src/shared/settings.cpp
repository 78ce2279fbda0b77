#include "shared/settings.h"

void ResetSettings() { g_nVolume = 50; }
