/*
 * Restores the shell's globals to the values their header initialisers give, so the two lists have
 * to change together, and advances the intro clock.
 */
#include "shared/shell_state.h"

#include "platform/maths.h"

void ResetShellState() {
    g_bQuit = 0;
    g_nAppMode = MODE_IDLE;
    g_nFlightPhase = PHASE_START;
    g_nInputDialog = 4;
    g_nPanelPage = 1;
    g_bShowPanel = 1;
    g_bScreenshot = 0;
    g_nClickState = 0;
    g_fClickTimer = 0.0f;
    g_bMiddleDrag = 0;
    g_bResetTrackball = 0;
    g_fCarWindowAlpha = 1.0f;
    g_fPanelWindowAlpha = 1.0f;
    g_fIntroTime = 0.0f;
    g_nIntroAlpha = 0;
    for (int* flag : {&g_bKeyAccelerate, &g_bKeyBrake, &g_bKeyLeft, &g_bKeyRight, &g_bKeyUp, &g_bKeyDown,
                      &g_bKeyUpLeft, &g_bKeyUpRight, &g_bKeyDownLeft, &g_bKeyDownRight, &g_bFineAdjust})
        *flag = 0;
    g_pPanelWindow = nullptr;
    g_pCarWindow = nullptr;
}

void FinishIntro(float dt) {
    g_fIntroTime += dt;
    // Derived from the accumulated time, not stepped by dt, so the alpha doesn't drift with the
    // frame rate.
    g_nIntroAlpha = 255 - platform::Trapezoid(0.0f, 0.0f, 14.5f, 15.5f, g_fIntroTime);
}
