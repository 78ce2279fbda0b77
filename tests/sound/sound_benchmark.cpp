// CSoundEffects::Update runs in every frame for the life of the program.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "shared/camera.h"
#include "shared/car_state.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

constexpr float DT = 1.0f / 60.0f;  // seconds per frame

void SoundEffectsUpdate(benchmark::State& state) {
    sound_test::UseWaveOutput();
    sound_test::ScopedWorkingFolder folder(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");
    CSoundEffects effects(nullptr);
    effects.Play(SoundId::EngineLoop);
    float z = 0.0f;
    for (auto _ : state) {
        g_vCarPosition.z = z;
        z = z > 3000.0f ? 0.0f : z + 5.0f;
        effects.Update(DT, false);
    }
}
BENCHMARK(SoundEffectsUpdate);

}  // namespace
