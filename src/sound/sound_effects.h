// The car's five sound effects: master volume from the volume slider and the mute button,
// quieter with the car's depth, and the engine loop's pitch from its motion and speed.
#pragma once

#include <memory>

#include "platform/maths.h"
#include "platform/sound_manager.h"

namespace platform {
struct Window;
}

enum class SoundId { EngineStart = 0, EngineLoop = 1, Activator = 2, DoorBell = 3, EngineStop = 4 };
constexpr int SOUND_COUNT = 5;

// Hundredths of a decibel for a car at depth z: 0 at the screen plane, about -23025 from
// z = 3500 on.
int DepthAttenuation(float z);
// Hundredths of a decibel for the volume slider (0 to 100), limited to -10000..0.
int MasterVolumeFromSlider(int volume);
// The engine loop's frequency in Hz for a car moving with velocity towards (or away from)
// the eye in direction toEye (unit or zero): 22050 Hz at rest, shifted as by a speed of
// sound of 3400 units per second. Undefined from that speed on.
float DopplerFrequency(platform::Vector3 velocity, platform::Vector3 toEye);

struct EnginePitch {
    bool started = false;
    platform::Vector3 lastPosition;
    float frequency = 0.0f;  // smoothed; rises from 0 in the first frames
};

// Advances the smoothed Doppler frequency by one frame and returns it.
float UpdateEnginePitch(EnginePitch& pitch, platform::Vector3 carPosition, platform::Vector3 eye,
                        float elapsed);

class CSoundEffects {
public:
    // pCarWindow carries the 5 ms timer while it runs; without one no timer runs.
    explicit CSoundEffects(platform::Window* pCarWindow);
    CSoundEffects(const CSoundEffects&) = delete;
    CSoundEffects& operator=(const CSoundEffects&) = delete;

    // Starts the sound from its beginning, looping for the engine loop and the door bell.
    void Play(SoundId id);
    // The position stays where it stopped until the next Play.
    void Stop(SoundId id);
    bool IsPlaying(SoundId id) const;
    // Once per frame, dt seconds after the last, before the mode's work. The sound button
    // checked means muted.
    void Update(float dt, bool bSoundButtonChecked);
    // Starts or stops the timer. No sound needs its ticks, so it runs only while the
    // caller has a use for the messages it sends the car popup.
    void RunTimer(bool run);
    bool TimerRuns() const { return m_bTimerRuns; }

private:
    platform::Sound* GetSound(SoundId id) const { return m_apSound[int(id)].get(); }

    std::unique_ptr<platform::SoundManager> m_pSoundManager;  // null without output
    std::unique_ptr<platform::Sound> m_apSound[SOUND_COUNT];  // null when the file did not load
    int m_anOffset[SOUND_COUNT] = {};
    int m_bSoundOn = 1;
    int m_nMasterVolume = 0;
    EnginePitch m_enginePitch;
    platform::Window* m_pTimerWindow = nullptr;  // null without sound output
    bool m_bTimerRuns = false;
};

// The toy's one sound-effects object: start-up creates it once the car window exists.
inline std::unique_ptr<CSoundEffects> g_pSoundEffects;

// Plays the sound on the toy's sound effects, if there are any.
void PlaySound(SoundId id);
