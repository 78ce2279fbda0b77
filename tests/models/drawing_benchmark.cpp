// The car pass on the test display's device: clear, draw the car into its 384 × 384
// render target and read the picture back, on each drawing path.
#include <benchmark/benchmark.h>

#include <cmath>

#include "drawing_support.h"

namespace models::testing {
namespace {

void CarPass(benchmark::State& state) {
    static MediaFolder media;
    // The static makes this setup run once, however often the library calls the function, and
    // remembers a failed step. media comes first because its constructor moves the process into
    // the folder whose files CreateDrawingResources looks for.
    static bool ready = Succeeded(platform::framework::Init(false, false, false, false)) &&
                        Succeeded(platform::framework::CreateDevice(0, true, 200, 200, nullptr, nullptr, nullptr)) &&
                        Succeeded(CreateDrawingResources(*platform::framework::GetDevice()));
    if (!ready) {
        state.SkipWithError("no device");
        return;
    }
    platform::Device& device = *platform::framework::GetDevice();
    PrepareDevice(device);
    // Argument 1 draws through the effects, 0 through the fixed-function path.
    g_bUseEffects = int(state.range(0));
    g_nNextModelIndex = 0;
    g_nNamedFrameCount = 0;
    CModel car;
    if (Failed(car.Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"))) {
        state.SkipWithError("no car");
        return;
    }
    UpdateCombinedMatrices(car.m_pRoot, &g_mWorld);
    Picture picture(device);
    const platform::Matrix view = platform::MatrixLookAtLH({0, 40, -95}, {0, 0, 0}, {0, 1, 0});
    // 12.8 / 103 is about 0.124, which makes the full vertical angle about 0.247 radians, or 14.2
    // degrees.
    const platform::Matrix projection = platform::MatrixPerspectiveFovLH(2 * std::atan(12.8f / 103), 1, 3, 9999);
    for (auto _ : state) picture.Take(car, view, projection);
    state.SetLabel(state.range(0) ? "effects" : "fixed function");
    // A run with argument 0 would otherwise leave the global at 0.
    g_bUseEffects = 1;
}
BENCHMARK(CarPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace models::testing
