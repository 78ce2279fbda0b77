// Sound output: a manager that owns the output device, sounds loaded from WAV files, and
// the buffers that play them, with volumes in hundredths of a decibel and frequencies in Hz.
//
// Every failure is quiet: a manager without a device creates no sounds, and callers keep
// a null sound for a file that did not load.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr long SOUND_VOLUME_MAX = 0;
constexpr long SOUND_VOLUME_MIN = -10000;  // silence
constexpr long SOUND_FREQUENCY_MIN = 100;
constexpr long SOUND_FREQUENCY_MAX = 200000;

// One playing copy of a sound's samples.
class SoundBuffer {
public:
    // Plays on from the current position; a buffer that already plays keeps its position.
    void Play(bool looping);
    // Halts; the position stays until the buffer is rewound.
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
    SoundBuffer(unsigned source, int sampleRate) : m_nSource(source), m_nSampleRate(sampleRate) {}

    unsigned m_nSource;
    int m_nSampleRate;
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
    friend class SoundManager;
    Sound() = default;

    unsigned m_nSamples = 0;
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
