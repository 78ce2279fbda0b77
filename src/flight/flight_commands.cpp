#include "flight/flight_commands.h"

#include <algorithm>

#include "animation/animation_system.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"

void StartFlight() {
    g_nAppMode = MODE_FLIGHT;
    if (g_pAnimationSystem) g_pAnimationSystem->PrepareForFlight();
    g_nFlightPhase = PHASE_START;
}

namespace {

// The parked car stays on the monitor it is over: an idle target on another monitor moves
// onto this one, to the same place from its corner.
void TargetOnTheCarsMonitor() {
    const platform::MonitorInfo& car = MonitorUnderCar(g_vCarPosition);
    const platform::MonitorInfo& target = MonitorUnderCar(g_vCarTarget);
    if (car == target) return;
    const platform::Vector3 screen = ProjectToScreen(g_vCarTarget);
    const float x = std::clamp(screen.x - float(target.bounds.left) + float(car.bounds.left), float(car.bounds.left),
                               float(car.bounds.right - 1));
    const float y = std::clamp(screen.y - float(target.bounds.top) + float(car.bounds.top), float(car.bounds.top),
                               float(car.bounds.bottom - 1));
    g_vCarTarget = ScreenPointAtDepth(x, y, g_vCarTarget.z);
}

}  // namespace

void Park() {
    TargetOnTheCarsMonitor();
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
