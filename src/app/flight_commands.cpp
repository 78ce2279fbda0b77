#include "app/flight_commands.h"

#include "app/frame_step.h"
#include "app/shell_state.h"

void StartFlight() {
    g_nAppMode = MODE_FLIGHT;
    g_nFlightPhase = PHASE_START;
}

void Park() {
    g_fIntroTime = 15.5f;
    FinishIntro();
    g_fPanelWindowAlpha = g_fCarWindowAlpha = 255.0f;
    g_nAppMode = MODE_IDLE;
}
