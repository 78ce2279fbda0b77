/*
 * Plays the car's sounds and keeps their volume and pitch in step with the car and the settings.
 * Each sound's volume is the master volume plus its own depth offset, both in hundredths of a
 * decibel. Update refreshes the master volume, the engine loop's offset and its frequency once per
 * frame; Play uses the master volume the last Update left. Without a sound device the object still
 * exists, but its methods do nothing.
 */
#include "sound/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/places.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/settings.h"

namespace {

constexpr float SPEED_OF_SOUND = 3400.0f;
constexpr float ENGINE_FREQUENCY = 22050.0f;
constexpr float PITCH_RATE = 6.6666665f;  // 1 / 0.15 s
constexpr float SPEED_PITCH = 300.0f;     // Hz per unit of car speed
constexpr unsigned TIMER_ID = 0;
constexpr unsigned TIMER_MILLISECONDS = 5;

const char* const SOUND_FILES[SOUND_COUNT] = {
    "ZP_sound/engine_start.wav", "ZP_sound/engine_loop.wav", "ZP_sound/activator.wav",
    "ZP_sound/Door_Open_Bell.wav", "ZP_sound/engine_stop.wav",
};

bool IsLooping(SoundId id) { return id == SoundId::EngineLoop || id == SoundId::DoorBell; }

int Decibels(float level) { return int(2000.0f * std::log((level + 0.001f) * 0.01f)); }

}  // namespace

// The upper limit of 99.999 makes up for the 0.001 that Decibels adds, so a car at z = 0 or nearer
// gets exactly 0 and never a gain.
int DepthAttenuation(float z) { return Decibels(std::clamp(100.0f - z / 35.0f, 0.0f, 99.999f)); }

int MasterVolumeFromSlider(int volume) {
    // Below the slider's range the logarithm would have no value.
    return std::clamp(Decibels(float(std::clamp(volume, VOLUME_MIN, VOLUME_MAX))), int(platform::SOUND_VOLUME_MIN),
                      int(platform::SOUND_VOLUME_MAX));
}

float DopplerFrequency(platform::Vector3 velocity, platform::Vector3 toEye) {
    // Closing in raises the pitch: at 340 units per second straight towards the eye, 22050 * 3400
    // / 3060 = 24500 Hz.
    return ENGINE_FREQUENCY * SPEED_OF_SOUND / (SPEED_OF_SOUND - platform::Dot(velocity, toEye));
}

float UpdateEnginePitch(EnginePitch& pitch, platform::Vector3 carPosition, platform::Vector3 eye,
                        float elapsed) {
    // The first call has no earlier position, so it starts from the current one and sees no
    // movement.
    if (!pitch.started) {
        pitch.lastPosition = carPosition;
        pitch.started = true;
    }
    const platform::Vector3 moved = carPosition - pitch.lastPosition;
    // Stored before the early returns below, so that a jump skipped in this frame is not measured
    // again in the next.
    pitch.lastPosition = carPosition;
    // A frame without time has no velocity, and closing in at the speed of sound or faster
    // is a jump of the car rather than flight: either would leave an infinite or NaN
    // frequency behind for good, so the last one is kept.
    if (elapsed <= 0.0f) return pitch.frequency;
    const platform::Vector3 velocity = moved / elapsed;
    const platform::Vector3 toEye = platform::Normalize(eye - carPosition);
    if (platform::Dot(velocity, toEye) >= SPEED_OF_SOUND) return pitch.frequency;
    const float target = DopplerFrequency(velocity, toEye);
    // Exponential smoothing that does not depend on the frame rate: after 0.15 s about 63 % of the
    // gap to a steady target is closed, however many frames that took.
    pitch.frequency = target + std::exp(-PITCH_RATE * elapsed) * (pitch.frequency - target);
    return pitch.frequency;
}

CSoundEffects::CSoundEffects(platform::Window* pCarWindow)
    : m_pSoundManager(std::make_unique<platform::SoundManager>()) {
    if (!m_pSoundManager->Initialize() || !m_pSoundManager->SetPrimaryBufferFormat(1, 22050, 16)) {
        std::fputs("zephra: no sound device could be opened; sound is off\n", stderr);
        // Returning here leaves the sounds and the timer window null, and the other methods test
        // for that.
        m_pSoundManager.reset();
        return;
    }
    m_pTimerWindow = pCarWindow;
    for (int i = 0; i < SOUND_COUNT; ++i)
        m_apSound[i] = m_pSoundManager->Create(platform::FindDataFile(SOUND_FILES[i]).string(), 1);
}

void CSoundEffects::RunTimer(bool run) {
    // Acts only on a change, so callers may ask for the same state in every frame.
    if (!m_pTimerWindow || run == m_bTimerRuns) return;
    m_bTimerRuns = run;
    if (run)
        platform::SetWindowTimer(*m_pTimerWindow, TIMER_ID, TIMER_MILLISECONDS);
    else
        platform::KillWindowTimer(*m_pTimerWindow, TIMER_ID);
}

void CSoundEffects::Play(SoundId id) {
    platform::Sound* pSound = GetSound(id);
    if (!pSound) return;
    // For every sound but the engine loop, this depth holds until its next Play; Update renews
    // only the loop's offset.
    m_anOffset[int(id)] = DepthAttenuation(g_vCarPosition.z);
    pSound->Reset();
    platform::SoundBuffer* pBuffer = pSound->GetBuffer(0);
    pBuffer->SetVolume(long(m_nMasterVolume) + m_anOffset[int(id)]);
    pBuffer->Play(IsLooping(id));
}

void CSoundEffects::Stop(SoundId id) {
    if (platform::Sound* pSound = GetSound(id)) pSound->GetBuffer(0)->Stop();
}

bool CSoundEffects::IsPlaying(SoundId id) const {
    const platform::Sound* pSound = GetSound(id);
    return pSound && pSound->IsSoundPlaying();
}

void CSoundEffects::Update(float dt, bool bSoundButtonChecked) {
    if (!m_pSoundManager) return;

    m_anOffset[int(SoundId::EngineLoop)] = DepthAttenuation(g_vCarPosition.z);
    const float frequency = UpdateEnginePitch(m_enginePitch, g_vCarPosition, g_vEye, dt);
    if (platform::Sound* pLoop = GetSound(SoundId::EngineLoop)) {
        // Speed counts by its size, so reversing raises the pitch too: a speed of 2 or -2 adds 600
        // Hz to the Doppler frequency.
        pLoop->GetBuffer(0)->SetFrequency(long(frequency) + long(SPEED_PITCH * std::fabs(g_fCarSpeed)));
    }

    if (bSoundButtonChecked) {
        // Muting lowers the volume but stops nothing, so a running loop goes on silently and is
        // heard again once unmuted.
        m_nMasterVolume = -9999;
        m_bSoundOn = 0;
    } else {
        m_nMasterVolume = MasterVolumeFromSlider(g_nVolume);
        m_bSoundOn = 1;
    }

    for (int i = 0; i < SOUND_COUNT; ++i) {
        if (m_apSound[i]) m_apSound[i]->GetBuffer(0)->SetVolume(long(m_nMasterVolume) + m_anOffset[i]);
    }
}

void PlaySound(SoundId id) {
    if (g_pSoundEffects) g_pSoundEffects->Play(id);
}
