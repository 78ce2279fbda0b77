// The sound manager on OpenAL. A sound is one OpenAL buffer of its samples; each of its
// buffers is an OpenAL source that plays it. Sources sit on the listener, so a mono file
// plays the same on every speaker.
#include "platform/sound_manager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/wav_file.h"

namespace platform {

// Owns the device and its context together, also when half built, so either pointer may be null at
// the end. The context goes first, because a device that still has contexts cannot be closed.
struct SoundOutput {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    ~SoundOutput() {
        if (context) {
            // A current context must be let go before it is destroyed. When Initialize runs a
            // second time, the new context is already current as the old output goes, and this
            // test leaves it so.
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

// Looping is set even on a buffer that already plays, so a call can switch it midway. alSourcePlay
// would restart a playing source from its beginning, hence the test.
void SoundBuffer::Play(bool looping) {
    alSourcei(m_nSource, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (!IsPlaying()) alSourcePlay(m_nSource);
}

void SoundBuffer::Stop() {
    // Pausing keeps the offset for the next Play; alSourceStop would lose it.
    if (IsPlaying()) alSourcePause(m_nSource);
}

void SoundBuffer::Rewind() {
    // Applies at once to a playing or halted source and at the next play to an ended one.
    alSourcei(m_nSource, AL_SAMPLE_OFFSET, 0);
}

bool SoundBuffer::IsPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundBuffer::SetVolume(long volume) {
    volume = std::clamp(volume, SOUND_VOLUME_MIN, SOUND_VOLUME_MAX);
    // A volume of -2000 gives a gain of 0.1, and -600 about 0.5. The minimum becomes 0 outright,
    // since the formula would still leave 0.00001.
    const float gain = volume == SOUND_VOLUME_MIN ? 0.0f : std::pow(10.0f, float(volume) / 2000.0f);
    alSourcef(m_nSource, AL_GAIN, gain);
}

void SoundBuffer::SetFrequency(long frequency) {
    frequency = std::clamp(frequency, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
    // Pitch is a ratio to the file's rate: 44100 Hz asked of a 22050 Hz file gives 2.0.
    alSourcef(m_nSource, AL_PITCH, float(double(frequency) / m_nSampleRate));
}

Sound::~Sound() {
    // Sources go before the samples, because OpenAL refuses to delete a buffer still attached to a
    // source.
    for (SoundBuffer& buffer : m_buffers) alDeleteSources(1, &buffer.m_nSource);
    if (m_nSamples) alDeleteBuffers(1, &m_nSamples);
}

SoundBuffer* Sound::GetBuffer(size_t index) {
    return index < m_buffers.size() ? &m_buffers[index] : nullptr;
}

void Sound::Reset() {
    for (SoundBuffer& buffer : m_buffers) buffer.Rewind();
}

bool Sound::IsSoundPlaying() const {
    return std::any_of(m_buffers.begin(), m_buffers.end(),
                       [](const SoundBuffer& buffer) { return buffer.IsPlaying(); });
}

// Defined here, where SoundOutput is complete, as the unique_ptr needs for deleting it.
SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

bool SoundManager::Initialize() {
    auto output = std::make_unique<SoundOutput>();
    output->device = alcOpenDevice(nullptr);
    if (!output->device) return false;
    output->context = alcCreateContext(output->device, nullptr);
    if (!output->context || !alcMakeContextCurrent(output->context)) return false;
    // Kept only once every step has worked; an earlier return destroys the local output and closes
    // what was opened.
    m_pOutput = std::move(output);
    return true;
}

bool SoundManager::SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bitsPerSample) {
    if (!m_pOutput) return false;
    if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16) ||
        samplesPerSecond < int(SOUND_FREQUENCY_MIN) ||
        samplesPerSecond > int(SOUND_FREQUENCY_MAX)) {
        return false;
    }
    if (!alcIsExtensionPresent(m_pOutput->device, "ALC_SOFT_HRTF")) return false;
    auto resetDevice = reinterpret_cast<LPALCRESETDEVICESOFT>(
        alcGetProcAddress(m_pOutput->device, "alcResetDeviceSOFT"));
    // Pairs of attribute and value, ended by the 0.
    const ALCint attributes[] = {ALC_FREQUENCY, samplesPerSecond, 0};
    return resetDevice && resetDevice(m_pOutput->device, attributes) == ALC_TRUE;
}

std::unique_ptr<Sound> SoundManager::Create(const std::string& path, size_t bufferCount) {
    if (!m_pOutput || bufferCount == 0) return nullptr;
    const std::optional<WavData> wav = ReadWavFile(path);
    if (!wav || (wav->channels != 1 && wav->channels != 2)) return nullptr;

    std::vector<int16_t> pcm(wav->samples.size());
    std::transform(wav->samples.begin(), wav->samples.end(), pcm.begin(), [](float sample) {
        // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 would give 32768, one more than
        // int16_t holds, so it is clamped to 32767.
        return int16_t(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
    });

    // Clears any older error, so that the checks below speak only for the calls made here.
    alGetError();
    std::unique_ptr<Sound> sound(new Sound);
    alGenBuffers(1, &sound->m_nSamples);
    alBufferData(sound->m_nSamples, wav->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), wav->sampleRate);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    for (size_t i = 0; i < bufferCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        // Recorded before it is set up, so that a failure below frees this source too through the
        // destructor of Sound.
        sound->m_buffers.push_back(SoundBuffer(source, wav->sampleRate));
        alSourcei(source, AL_BUFFER, ALint(sound->m_nSamples));
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (alGetError() != AL_NO_ERROR) return nullptr;
    }
    return sound;
}

}  // namespace platform
