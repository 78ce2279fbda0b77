// Sound output: a manager that owns the output device, sounds loaded from WAV files, and
// the buffers that play them, with volumes in hundredths of a decibel and frequencies in Hz.
//
// Every failure is quiet: a manager without a device creates no sounds, and callers keep
// a null sound for a file that did not load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr long SOUND_VOLUME_MAX = 0;
constexpr long SOUND_VOLUME_MIN = -10000;  // silence
constexpr long SOUND_FREQUENCY_MIN = 100;
constexpr long SOUND_FREQUENCY_MAX = 200000;

// How long a stopped buffer takes to fall silent: a cut would click.
constexpr double SOUND_STOP_FADE_SECONDS = 0.006;

class Sound;

// One playing copy of a sound's samples.
class SoundBuffer {
public:
    // Plays on from the current position; a buffer that already plays keeps its position.
    void Play(bool looping);
    // Halts at once as far as IsPlaying and the position go; what was sounding fades out
    // over SOUND_STOP_FADE_SECONDS. The position stays until the buffer is rewound.
    void Stop();
    void Rewind();
    bool IsPlaying() const;
    // Clamped to SOUND_VOLUME_MIN..SOUND_VOLUME_MAX; the gain is 10^(volume / 2000).
    void SetVolume(long volume);
    // Clamped to SOUND_FREQUENCY_MIN..SOUND_FREQUENCY_MAX; the file's own rate plays as
    // recorded.
    void SetFrequency(long frequency);

private:
    friend class Sound;
    friend class SoundManager;
    SoundBuffer(unsigned source, unsigned fadeSource, unsigned fadeSamples, const Sound& sound)
        : m_nSource(source), m_nFadeSource(fadeSource), m_nFadeSamples(fadeSamples), m_pSound(&sound) {}
    // Plays the samples that follow the halted position, fading to silence, on the fade
    // source with this buffer's gain and pitch.
    void PlayFadeOut();

    unsigned m_nSource;
    unsigned m_nFadeSource;   // plays the fade-out after a stop
    unsigned m_nFadeSamples;  // the fade-out's samples
    const Sound* m_pSound;
};

class Sound {
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    SoundBuffer* GetBuffer(size_t index);  // null when absent
    void Reset();                          // rewinds every buffer to position 0
    bool IsSoundPlaying() const;           // whether any buffer plays

private:
    friend class SoundBuffer;
    friend class SoundManager;
    Sound() = default;

    unsigned m_nSamples = 0;
    int m_nSampleRate = 0;
    int m_nChannels = 1;
    std::vector<int16_t> m_pcm;  // a copy of the samples, for the fade-outs
    std::vector<SoundBuffer> m_buffers;
};

struct SoundOutput;

class SoundManager {
public:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    // Sounds must be destroyed before their manager.
    ~SoundManager();

    // Opens the default output device. There is no window to bind to on this platform.
    bool Initialize();
    // Sets the mixing rate. The channel count and sample size are checked but only
    // describe the mix: sounds play unpositioned, the same on every speaker.
    bool SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bitsPerSample);
    // Null when there is no device or the file is missing or broken.
    std::unique_ptr<Sound> Create(const std::string& path, size_t bufferCount);

private:
    std::unique_ptr<SoundOutput> m_pOutput;
};

}  // namespace platform
