// Without any output device the program runs on in silence, saying so in one line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sound_manager.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

constexpr float DT = 0.1f;  // seconds per frame

using namespace sound_test;

TEST(NoOutputDevice, ManagerAndEffectsDoNothing) {
    // The flag counts only on the first call in a process, when the configuration is written, so
    // this test needs a process where nothing has called UseWaveOutput before it.
    UseWaveOutput(/*noDevice=*/true);
    ScopedWorkingFolder folder(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets");

    ::testing::internal::CaptureStderr();
    platform::SoundManager manager;
    EXPECT_FALSE(manager.Initialize());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller says it";
    EXPECT_FALSE(manager.SetPrimaryBufferFormat(1, 22050, 16));
    EXPECT_EQ(manager.Create("ZP_sound/engine_loop.wav", 1), nullptr);

    ::testing::internal::CaptureStderr();
    // Capturing starts before construction because the constructor prints the line, and the exact
    // comparison also fails on a second line or on library noise.
    CSoundEffects effects(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zephra: no sound device could be opened; sound is off\n");
    for (int i = 0; i < SOUND_COUNT; ++i) {
        effects.Play(SoundId(i));
        // Even ids update with the mute flag set and odd ones without it, so both settings are
        // run.
        effects.Update(DT, i % 2 == 0);
        EXPECT_FALSE(effects.IsPlaying(SoundId(i))) << i;
        effects.Stop(SoundId(i));
    }
}

}  // namespace
