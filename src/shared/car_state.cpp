/*
 * Restores the car's shared globals to the header's initial values.
 */
#include "shared/car_state.h"

void ResetCarState() {
    g_vCarPosition = {0.0f, 20.0f, 3.0f};
    g_fCarSpeed = 0.0f;
    g_fAltitude = 0.0f;
    g_bEngineOn = 0;
    g_fHeading = 0.0f;
}
