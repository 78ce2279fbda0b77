// CSoundEffects::Update runs in every frame for the life of the program.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/shell_state.h"
#include "flight/flight_state.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

void SoundEffectsUpdate(benchmark::State& state) {
    sound_test::UseWaveOutput();
    sound_test::ScopedWorkingFolder folder(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");
    g_fElapsed = 1.0f / 60.0f;
    CSoundEffects effects(nullptr);
    effects.Play(SoundId::EngineLoop);
    float z = 0.0f;
    for (auto _ : state) {
        g_vCarPosition.z = z;
        z = z > 3000.0f ? 0.0f : z + 5.0f;
        effects.Update(false);
    }
}
BENCHMARK(SoundEffectsUpdate);

}  // namespace
