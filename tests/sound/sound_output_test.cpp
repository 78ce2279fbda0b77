// The sound effects as heard: the real sound files played through OpenAL into its wave
// writer, measured for level and pitch. The writer runs in real time, so each session is
// kept to a fraction of a second.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/sound_manager.h"
#include "platform/wav_file.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/settings.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

constexpr float DT = 0.1f;  // seconds per frame

using namespace sound_test;

const std::filesystem::path ASSETS = std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets";
constexpr float SILENT = 1e-4f;  // -80 dB: below anything the sounds hold

// One device lifetime: the capture file starts when it opens and is complete once closed.
class Session {
public:
    Session() : m_effects(std::make_unique<CSoundEffects>(nullptr)), m_opened(Clock::now()) {}

    CSoundEffects& Effects() { return *m_effects; }
    double Now() const { return SecondsSince(m_opened); }

    Capture Close() {
        const double closedAt = Now();
        m_effects.reset();
        return ReadCapture(UseWaveOutput(), closedAt);
    }

private:
    std::unique_ptr<CSoundEffects> m_effects;
    Clock::time_point m_opened;
};

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        UseWaveOutput();
        g_vCarPosition = {0, 20, 0};
        g_vEye = {0, 20, -5000};
        g_fCarSpeed = 0.0f;
        g_nVolume = 100;
    }

    // Enough frames for the smoothed pitch to reach its target (ten time constants), the
    // car moving at velocity and arriving at the screen plane.
    static void Settle(CSoundEffects& effects, platform::Vector3 velocity) {
        g_vCarPosition = platform::Vector3{0, 20, 0} - velocity * (15 * DT);
        for (int i = 0; i < 15; ++i) {
            g_vCarPosition += velocity * DT;
            effects.Update(DT, false);
        }
    }

    ScopedWorkingFolder m_folder{ASSETS};
};

double LoopSeconds() {
    const auto wav = platform::ReadWavFile((ASSETS / "ZP_sound" / "engine_loop.wav").string());
    return double(wav->samples.size()) / wav->sampleRate;
}

// The level of a sound file over 0.1 s from 0.02 s after position, the window the
// captures are measured in.
float FileRms(const char* name, double position) {
    const auto wav = platform::ReadWavFile((ASSETS / "ZP_sound" / name).string());
    const double from = (position + 0.02) * wav->sampleRate;
    return Rms(wav->samples, size_t(from), size_t(from + 0.1 * wav->sampleRate));
}

double FileFundamental(const char* name, double expected) {
    const auto wav = platform::ReadWavFile((ASSETS / "ZP_sound" / name).string());
    return Fundamental(wav->samples, wav->sampleRate, expected);
}

TEST_F(SoundOutput, EngineLoopPitchFollowsDopplerAndSpeed) {
    const double recorded = FileFundamental("engine_loop.wav", 120.0);
    ASSERT_NEAR(recorded, 120.0, 2.0) << "the loop's hum sets the pitch measured here";
    const struct {
        const char* name;
        platform::Vector3 velocity;
        float speed;
        double ratio;
    } cases[] = {
        {"at rest", {0, 0, 0}, 0.0f, 1.0},
        {"approaching", {0, 0, -1000}, 0.0f, 3400.0 / 2400.0},
        {"leaving", {0, 0, 1000}, 0.0f, 3400.0 / 4400.0},
        {"fast on the spot", {0, 0, 0}, -20.0f, (22050.0 + 6000.0) / 22050.0},
    };
    for (const auto& c : cases) {
        g_fCarSpeed = c.speed;
        Session session;
        Settle(session.Effects(), c.velocity);
        session.Effects().Play(SoundId::EngineLoop);
        const double from = session.Now() + 0.05;
        Wait(0.3);
        const Capture capture = session.Close();
        EXPECT_NEAR(capture.Fundamental(from, from + 0.2, recorded * c.ratio) / recorded, c.ratio, 0.01)
            << c.name;
    }
}

TEST_F(SoundOutput, SoundButtonMutesEverythingWithinAFrameAndUncheckingRestores) {
    Session session;
    CSoundEffects& effects = session.Effects();
    effects.Update(DT, false);
    effects.Play(SoundId::EngineLoop);
    effects.Play(SoundId::DoorBell);
    Wait(0.25);
    const double muted = session.Now();
    effects.Update(DT, true);
    EXPECT_TRUE(effects.IsPlaying(SoundId::EngineLoop)) << "muting keeps the sounds running";
    Wait(0.25);
    const double restored = session.Now();
    effects.Update(DT, false);
    Wait(0.25);
    const Capture capture = session.Close();

    // Levels swing with the loop's slow beat; the slider's exact level is checked below.
    const float before = capture.Rms(muted - 0.15, muted - 0.05);
    ASSERT_GT(before, 0.02f);
    EXPECT_LT(capture.Rms(muted + 0.05, restored - 0.05), SILENT);
    const float after = capture.Rms(restored + 0.08, restored + 0.2);
    EXPECT_GT(after, 0.5f * before);
    EXPECT_LT(after, 2.0f * before);
}

TEST_F(SoundOutput, HalfVolumeLowersTheAmplitudeByTheVolumeInDecibels) {
    float level[2] = {};
    const int sliders[2] = {100, 50};
    for (int i = 0; i < 2; ++i) {
        g_nVolume = sliders[i];
        Session session;
        session.Effects().Update(DT, false);
        session.Effects().Play(SoundId::EngineLoop);
        // Over one whole turn of the loop, so that its slow beat does not count.
        const double from = session.Now() + 0.05;
        Wait(0.6);
        level[i] = session.Close().Rms(from, from + LoopSeconds());
    }
    ASSERT_GT(level[0], 0.02f);
    EXPECT_NEAR(level[1] / level[0], std::pow(10.0, -1386.0 / 2000.0), 0.006);
}

TEST_F(SoundOutput, LoopingSoundsKeepGoingAndSingleOnesEnd) {
    const struct {
        SoundId id;
        double wait;  // beyond the file's length
        bool playing;
    } cases[] = {
        {SoundId::EngineLoop, 0.7, true},
        {SoundId::DoorBell, 1.7, true},
        {SoundId::Activator, 0.4, false},
    };
    for (const auto& c : cases) {
        Session session;
        session.Effects().Update(DT, false);
        session.Effects().Play(c.id);
        const double started = session.Now();
        Wait(c.wait);
        EXPECT_EQ(session.Effects().IsPlaying(c.id), c.playing) << int(c.id);
        const Capture capture = session.Close();
        EXPECT_GT(capture.Rms(started, started + 0.1), 0.01f) << int(c.id);
        const float tail = capture.Rms(started + c.wait - 0.15, started + c.wait - 0.05);
        if (c.playing) {
            EXPECT_GT(tail, 0.01f) << int(c.id);
        } else {
            EXPECT_LT(tail, SILENT) << int(c.id);
        }
    }
}

TEST_F(SoundOutput, PlayingAPlayingSoundRestartsItFromTheBeginning) {
    // The spool-down is loudest at its start, so a restart shows as a return to that level.
    ASSERT_LT(FileRms("engine_stop.wav", 0.6), 0.6f * FileRms("engine_stop.wav", 0.0));
    Session session;
    CSoundEffects& effects = session.Effects();
    effects.Update(DT, false);
    effects.Play(SoundId::EngineStop);
    const double started = session.Now();
    Wait(0.6);
    const double replayed = session.Now();
    effects.Play(SoundId::EngineStop);
    Wait(0.2);
    const Capture capture = session.Close();
    const float opening = capture.Rms(started + 0.02, started + 0.12);
    EXPECT_LT(capture.Rms(replayed - 0.1, replayed - 0.02), 0.7f * opening);
    EXPECT_NEAR(capture.Rms(replayed + 0.02, replayed + 0.12) / opening, 1.0, 0.15);
}

TEST_F(SoundOutput, StopHaltsAndLeavesThePositionForAResume) {
    // Through the manager, whose buffers resume where they stopped unless rewound. The
    // level after resuming is compared with the file's own level at the place it should
    // resume from, scaled by the output's gain as measured at the opening.
    const struct {
        const char* name;
        bool rewind;
    } cases[] = {{"resumed", false}, {"rewound", true}};
    const char* const file = "engine_stop.wav";
    for (const auto& c : cases) {
        const Clock::time_point opened = Clock::now();
        auto manager = std::make_unique<platform::SoundManager>();
        ASSERT_TRUE(manager->Initialize());
        ASSERT_TRUE(manager->SetPrimaryBufferFormat(1, 22050, 16));
        std::unique_ptr<platform::Sound> sound = manager->Create((ASSETS / "ZP_sound" / file).string(), 1);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->GetBuffer(1), nullptr);
        platform::SoundBuffer& buffer = *sound->GetBuffer(0);
        buffer.Play(false);
        const double started = SecondsSince(opened);
        Wait(0.6);
        buffer.Stop();
        const double stopped = SecondsSince(opened);
        EXPECT_FALSE(sound->IsSoundPlaying()) << c.name;
        Wait(0.15);
        if (c.rewind) sound->Reset();
        buffer.Play(false);
        const double resumed = SecondsSince(opened);
        Wait(0.2);
        const double closedAt = SecondsSince(opened);
        sound.reset();
        manager.reset();
        const Capture capture = ReadCapture(UseWaveOutput(), closedAt);

        const double gain = capture.Rms(started + 0.02, started + 0.12) / FileRms(file, 0.0);
        const double position = c.rewind ? 0.0 : stopped - started;
        EXPECT_LT(capture.Rms(stopped + 0.03, resumed - 0.02), SILENT) << c.name;
        EXPECT_NEAR(capture.Rms(resumed + 0.02, resumed + 0.12) / (gain * FileRms(file, position)), 1.0, 0.15)
            << c.name;
    }
}

// A stopped loop fades out instead of being cut: a cut is a step as large as the signal
// at that moment. Stopped a few times at different places in the file, no step around
// the stops is larger than the sound's own steps while it plays.
TEST_F(SoundOutput, StoppedLoopsFadeOutWithoutAStep) {
    for (SoundId id : {SoundId::EngineLoop, SoundId::DoorBell}) {
        Session session;
        CSoundEffects& effects = session.Effects();
        effects.Update(DT, false);
        std::vector<std::pair<double, double>> played;  // start and stop of each take
        for (double length : {0.23, 0.31, 0.27}) {
            effects.Play(id);
            const double started = session.Now();
            Wait(length);
            effects.Stop(id);
            const double stopped = session.Now();
            EXPECT_FALSE(effects.IsPlaying(id)) << int(id);
            played.emplace_back(started, stopped);
            Wait(0.12);
        }
        const Capture capture = session.Close();
        for (const auto& [started, stopped] : played) {
            const float playing = capture.LargestStep(started + 0.06, stopped - 0.04);
            ASSERT_GT(playing, 0.005f) << int(id) << ": the sound played";
            EXPECT_LE(capture.LargestStep(stopped - 0.04, stopped + 0.1), 1.5f * playing) << int(id);
            EXPECT_LT(capture.Rms(stopped + 0.05, stopped + 0.1), SILENT) << int(id) << ": silent after the fade";
        }
    }
}

// Every sound file peaks close to full scale.
TEST(SoundFiles, EachPeaksNearMinusOneDecibel) {
    for (const char* name : {"engine_start.wav", "engine_loop.wav", "activator.wav", "Door_Open_Bell.wav",
                             "engine_stop.wav"}) {
        const auto wav = platform::ReadWavFile((ASSETS / "ZP_sound" / name).string());
        ASSERT_TRUE(wav) << name;
        float peak = 0.0f;
        for (float s : wav->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.25) << name;
    }
}

// A folder where every sound file is missing or broken in its own way.
class BrokenSounds : public SoundOutput {
protected:
    void SetUp() override {
        SoundOutput::SetUp();
        m_root = UseWaveOutput().parent_path() / "broken";
        const auto folder = m_root / "ZP_sound";
        std::filesystem::create_directories(folder);
        Truncate("engine_loop.wav", folder, 0.5);   // half of its samples are gone
        Truncate("engine_start.wav", folder, 0.0);  // cut inside the header
        Truncate("Door_Open_Bell.wav", folder, 0.9);
        std::ofstream(folder / "activator.wav") << "not a sound";
        m_brokenFolder = std::make_unique<ScopedWorkingFolder>(m_root);
    }

    static void Truncate(const char* name, const std::filesystem::path& folder, double keep) {
        const auto source = ASSETS / "ZP_sound" / name;
        const auto size = std::filesystem::file_size(source);
        std::filesystem::copy_file(source, folder / name);
        std::filesystem::resize_file(folder / name, keep > 0.0 ? uintmax_t(double(size) * keep) : 30);
    }

    std::filesystem::path m_root;
    std::unique_ptr<ScopedWorkingFolder> m_brokenFolder;
};

TEST_F(BrokenSounds, MissingAndBrokenFilesStaySilentAndHarmless) {
    Session session;
    CSoundEffects& effects = session.Effects();
    for (int i = 0; i < SOUND_COUNT; ++i) {
        effects.Play(SoundId(i));
        effects.Update(DT, i % 2 == 0);
        EXPECT_FALSE(effects.IsPlaying(SoundId(i))) << i;
    }
    Wait(0.2);
    for (int i = 0; i < SOUND_COUNT; ++i) effects.Stop(SoundId(i));
    EXPECT_EQ(session.Close().Peak(), 0.0f);
}

TEST(WavFile, ReadsCompleteFilesAndRefusesCutOnes) {
    const auto folder = UseWaveOutput().parent_path() / "cut";
    std::filesystem::create_directories(folder);
    const auto source = ASSETS / "ZP_sound" / "activator.wav";
    const auto size = std::filesystem::file_size(source);
    const struct {
        const char* name;
        uintmax_t bytes;
        bool loads;
    } cases[] = {{"whole", size, true}, {"one byte short", size - 1, false},
                 {"header only", 44, false}, {"cut in the header", 20, false}, {"empty", 0, false}};
    for (const auto& c : cases) {
        const auto file = folder / "cut.wav";
        std::filesystem::remove(file);
        std::filesystem::copy_file(source, file);
        std::filesystem::resize_file(file, c.bytes);
        const auto wav = platform::ReadWavFile(file.string());
        ASSERT_EQ(wav.has_value(), c.loads) << c.name;
        if (wav) {
            EXPECT_EQ(wav->channels, 1);
            EXPECT_EQ(wav->sampleRate, 22050);
            EXPECT_EQ(wav->samples.size(), (size - 44) / 2);
        }
    }
    EXPECT_FALSE(platform::ReadWavFile((folder / "missing.wav").string()));
}

}  // namespace
