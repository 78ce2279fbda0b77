// One flight frame on the committed car: the controller, the part motions and the camera.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "animation/animation_system.h"
#include "flight/flight_controller.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

namespace {

// Times one frame of fast flight on the real car model. Loading and setup happen once, outside the
// timed loop; a failed load skips the benchmark with an error. Each pass then runs the controller,
// the part motions and the camera update in turn, all working on the shared car globals.
void BM_FlightFrame(benchmark::State& state) {
    g_nNextModelIndex = 0;
    g_nNamedFrameCount = 0;
    g_pCarModel = std::make_unique<models::CModel>();
    if (platform::Failed(g_pCarModel->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"))) {
        state.SkipWithError("the car did not load");
        return;
    }
    g_pAnimationSystem = std::make_unique<CAnimationSystem>();
    CFlightController flight;
    SetScreenMetrics(1024, 768);
    AimCamera();
    g_nAppMode = MODE_FLIGHT;
    g_nFlightPhase = PHASE_FLYING;
    flight.m_nState = STATE_FAST;
    g_bEngineOn = 1;  // the fans spin: the part motions' heaviest frame
    const float dt = 1.0f / 60;
    const FrameInput input{{512, 384}, 0.0f};
    g_pAnimationSystem->ToggleGroupC();
    for (auto _ : state) {
        // Position and speed are put back on each pass; otherwise the car would fly on and later
        // passes would time a different situation.
        g_vCarPosition = {0, 200, 30};
        g_fCarSpeed = 10;
        flight.Update(dt, input);
        g_pAnimationSystem->UpdatePartMotions(dt, input);
        UpdateCarAndCamera(dt, input);
        benchmark::DoNotOptimize(g_vCarScreen);
    }
    g_pAnimationSystem.reset();
    g_pCarModel.reset();
}
BENCHMARK(BM_FlightFrame);

}  // namespace
