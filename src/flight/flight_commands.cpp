#include "flight/flight_commands.h"

#include "animation/animation_system.h"
#include "flight/idle_car.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"

void StartFlight() {
    g_nAppMode = MODE_FLIGHT;
    if (g_pAnimationSystem) g_pAnimationSystem->PrepareForFlight();
    g_nFlightPhase = PHASE_START;
}

void Park() {
    if (g_bEngineOn) {
        if (g_pSoundEffects) g_pSoundEffects->Stop(SoundId::EngineLoop);
        PlaySound(SoundId::EngineStop);
        g_bEngineOn = 0;
    }
    // The panel's intro is over for good: its clock at the end of the fade.
    g_fIntroTime = 15.5f;
    FinishIntro(0.0f);
    g_fPanelWindowAlpha = g_fCarWindowAlpha = 255.0f;
    g_bAutoSpin = 1;
    g_nAppMode = MODE_IDLE;
}
