/*
 * Switches the program between flight and the parked idle state by setting the mode that the frame
 * step acts on.
 */
#include "app/flight_commands.h"

#include "animation/animation_system.h"
#include "app/frame_step.h"
#include "app/shell_state.h"
#include "flight/flight_state.h"
#include "flight/idle_car.h"
#include "sound/sound_effects.h"

void StartFlight() {
    g_nAppMode = MODE_FLIGHT;
    if (g_pAnimationSystem) g_pAnimationSystem->PrepareForFlight();
    g_nFlightPhase = PHASE_START;
}

void Park() {
    if (g_bEngineOn) {
        // Inside the engine check, so parking with the engine already off plays no stop sound.
        if (g_pSoundEffects) {
            g_pSoundEffects->Stop(SoundId::EngineLoop);
            g_pSoundEffects->Play(SoundId::EngineStop);
        }
        g_bEngineOn = 0;
    }
    g_fIntroTime = 15.5f;
    FinishIntro();
    g_fPanelWindowAlpha = g_fCarWindowAlpha = 255.0f;
    g_bAutoSpin = 1;
    g_nAppMode = MODE_IDLE;
}
