// Volume, depth and engine-pitch arithmetic, without any sound output.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound_effects.h"

namespace {

using platform::Vector3;

// Each halving of the slider costs 1386 hundredths of a decibel: 10 is about 3.322 halvings below
// 100, which gives -4604. Zero, which has no logarithm, and negative values take the floor of
// -10000.
TEST(SoundValues, MasterVolumeFollowsTheSliderDownToSilence) {
    const struct {
        int slider, expected;
    } cases[] = {{100, 0}, {50, -1386}, {10, -4604}, {1, -9208}, {0, -10000}, {-5, -10000}, {150, 0}};
    for (const auto& c : cases) EXPECT_EQ(MasterVolumeFromSlider(c.slider), c.expected) << c.slider;
}

// The values fit 2000 * ln(1 - z / 3500), cut to a whole number: 35 leaves 0.99 and gives -20.
// From 3500 on the level holds at -23025.
TEST(SoundValues, DepthAttenuationFallsWithDistanceAndStopsAtTheFarEnd) {
    const struct {
        float z;
        int expected;
    } cases[] = {{-50.0f, 0}, {0.0f, 0}, {35.0f, -20}, {1750.0f, -1386}, {3500.0f, -23025},
                 {9000.0f, -23025}};
    for (const auto& c : cases) EXPECT_EQ(DepthAttenuation(c.z), c.expected) << c.z;
}

// Only speed along the line to the eye counts, against 3400 for sound. At the eye that line has no
// direction, so the pitch stays at rest.
TEST(SoundValues, DopplerRaisesThePitchTowardsTheEyeAndLowersItAway) {
    const Vector3 toEye{0, 0, -1};
    const struct {
        const char* name;
        Vector3 velocity, toEye;
        float expected;
    } cases[] = {
        {"at rest", {0, 0, 0}, toEye, 22050.0f},
        {"approaching", {0, 0, -1000}, toEye, 22050.0f * 3400.0f / 2400.0f},
        {"leaving", {0, 0, 1000}, toEye, 22050.0f * 3400.0f / 4400.0f},
        {"crossing", {1000, 0, 0}, toEye, 22050.0f},
        {"at the eye", {0, 0, -1000}, {0, 0, 0}, 22050.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(DopplerFrequency(c.velocity, c.toEye), c.expected, 0.5f) << c.name;
}

struct Flight {
    Vector3 start, velocity;
};

// The pitch state carries over between calls, but the path does not: frame 0 is always at the
// flight's start.
float FlyFrames(EnginePitch& pitch, const Flight& flight, const Vector3& eye, int frames, float elapsed) {
    float frequency = 0.0f;
    for (int i = 0; i < frames; ++i) {
        frequency = UpdateEnginePitch(pitch, flight.start + flight.velocity * (elapsed * float(i)), eye, elapsed);
    }
    return frequency;
}

TEST(SoundValues, EnginePitchRisesFromZeroAndSettlesOnTheDopplerTarget) {
    const Vector3 eye{0, 20, -1000};
    EnginePitch pitch;
    const float first = UpdateEnginePitch(pitch, {0, 20, 3}, eye, 1.0f / 60.0f);
    // One frame closes 1 - exp(-elapsed / 0.15) of the gap from 0 to 22050, about 2319 Hz.
    EXPECT_NEAR(first, 22050.0f * (1.0f - std::exp(-6.6666665f / 60.0f)), 0.5f);

    const struct {
        const char* name;
        Flight flight;
        float expected;
    } cases[] = {
        {"at rest", {{0, 20, 3}, {0, 0, 0}}, 22050.0f},
        {"approaching", {{0, 20, 3}, {0, 0, -340}}, 22050.0f / 0.9f},
        {"leaving", {{0, 20, 3}, {0, 0, 340}}, 22050.0f / 1.1f},
    };
    // 120 frames are 2 s, over 13 time constants. The approaching car ends near z = -671, still
    // short of the eye.
    for (const auto& c : cases) {
        EnginePitch settling;
        EXPECT_NEAR(FlyFrames(settling, c.flight, eye, 120, 1.0f / 60.0f), c.expected, 1.0f) << c.name;
    }
}

TEST(SoundValues, EnginePitchStaysFiniteThroughFramesWithoutTimeAndJumps) {
    const Vector3 eye{0, 20, -1000};
    EnginePitch pitch;
    const float settled = FlyFrames(pitch, {{0, 20, 3}, {0, 0, 0}}, eye, 120, 0.1f);
    // The order matters, as the cases share one pitch. The frame without time must still store z =
    // 50: from there to -300 is 3500 a second, but from 3 it would be 3030 and raise the pitch.
    const struct {
        const char* name;
        Vector3 position;
        float elapsed;
    } cases[] = {
        {"no time", {0, 20, 3}, 0.0f},
        {"moved without time", {0, 20, 50}, 0.0f},
        {"jump just past the speed of sound", {0, 20, 50 - 350}, 0.1f},
        {"jump far past it", {0, 20, -900}, 0.1f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateEnginePitch(pitch, c.position, eye, c.elapsed), settled) << c.name;
    }
    EXPECT_NEAR(UpdateEnginePitch(pitch, {0, 20, -900}, eye, 0.1f), 22050.0f, 1.0f);
}

}  // namespace
