// The sound manager on OpenAL. A sound is one OpenAL buffer of its samples; each of its
// buffers is an OpenAL source that plays it, with a second source that plays the short
// fade-out after a stop. Sources sit on the listener, so a mono file plays the same on
// every speaker.
#include "platform/sound_manager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/wav_file.h"

namespace platform {

// Owns the output device and its context. Either may be null, since Initialize fills them one
// after the other and a failure halfway leaves this destructor to release what was opened.
struct SoundOutput {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    // The context goes before the device it was made on, and it must not be current when it is
    // destroyed. A context made current later by someone else is left alone.
    ~SoundOutput() {
        if (context) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

// A new looping flag also takes effect on a sound that is already playing. The check matters
// because alSourcePlay on a playing source would start it again from the beginning; a paused one
// carries on where it was.
void SoundBuffer::Play(bool looping) {
    alSourcei(m_nSource, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (!IsPlaying()) alSourcePlay(m_nSource);
}

// Leaves the source paused rather than stopped, so a later Play resumes from this position unless
// Rewind comes between.
void SoundBuffer::Stop() {
    if (!IsPlaying()) return;
    // Paused first, so that the position read next is where the output really ends.
    alSourcePause(m_nSource);
    PlayFadeOut();
}

// Copies the frames that would have come next, scales them down to silence and plays them on the
// second source with the gain and pitch of the first.
void SoundBuffer::PlayFadeOut() {
    const Sound& sound = *m_pSound;
    // Samples are interleaved and AL_SAMPLE_OFFSET counts frames, so 1000 stereo values are 500
    // frames.
    const size_t frames = sound.m_pcm.size() / size_t(sound.m_nChannels);
    ALint offset = 0, looping = AL_FALSE;
    alGetSourcei(m_nSource, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(m_nSource, AL_LOOPING, &looping);
    ALfloat gain = 1.0f, pitch = 1.0f;
    alGetSourcef(m_nSource, AL_GAIN, &gain);
    alGetSourcef(m_nSource, AL_PITCH, &pitch);

    const size_t length = size_t(std::lround(SOUND_STOP_FADE_SECONDS * sound.m_nSampleRate));
    std::vector<int16_t> fade;
    fade.reserve(length * size_t(sound.m_nChannels));
    for (size_t k = 0; k < length; ++k) {
        size_t frame = size_t(offset) + k;
        // A looping sound goes on at its start: with 500 frames, frame 501 becomes frame 1.
        // Otherwise the fade ends with the sound.
        if (frame >= frames) {
            if (!looping) break;
            frame %= frames;
        }
        // Half a cosine wave that ends exactly at zero: a length of 4 gives about 0.85, 0.5, 0.15
        // and 0.
        const double weight = 0.5 + 0.5 * std::cos(3.141592653589793 * double(k + 1) / double(length));
        for (int c = 0; c < sound.m_nChannels; ++c) {
            fade.push_back(int16_t(std::lround(sound.m_pcm[frame * size_t(sound.m_nChannels) + size_t(c)] * weight)));
        }
    }
    // The buffer of an earlier fade can only be refilled once no source holds it.
    alSourceStop(m_nFadeSource);
    alSourcei(m_nFadeSource, AL_BUFFER, 0);
    if (fade.empty()) return;
    alBufferData(m_nFadeSamples, sound.m_nChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, fade.data(),
                 ALsizei(fade.size() * sizeof(int16_t)), sound.m_nSampleRate);
    alSourcei(m_nFadeSource, AL_BUFFER, ALint(m_nFadeSamples));
    alSourcef(m_nFadeSource, AL_GAIN, gain);
    alSourcef(m_nFadeSource, AL_PITCH, pitch);
    alSourcePlay(m_nFadeSource);
}

void SoundBuffer::Rewind() {
    // Applies at once to a playing or halted source and at the next play to an ended one.
    alSourcei(m_nSource, AL_SAMPLE_OFFSET, 0);
}

// A paused source counts as not playing, and so does one whose state can't be read.
bool SoundBuffer::IsPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundBuffer::SetVolume(long volume) {
    volume = std::clamp(volume, SOUND_VOLUME_MIN, SOUND_VOLUME_MAX);
    // The volume is in hundredths of a decibel: 0 gives gain 1 and -2000 gives 0.1. The lowest
    // value is made truly silent.
    const float gain = volume == SOUND_VOLUME_MIN ? 0.0f : std::pow(10.0f, float(volume) / 2000.0f);
    alSourcef(m_nSource, AL_GAIN, gain);
}

void SoundBuffer::SetFrequency(long frequency) {
    frequency = std::clamp(frequency, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
    // The pitch is a ratio to the file's own rate: 44100 for a sound of 22050 gives 2, twice as
    // fast.
    alSourcef(m_nSource, AL_PITCH, float(double(frequency) / m_pSound->m_nSampleRate));
}

// OpenAL won't delete a buffer that a source still holds, so sources go first and the samples they
// share go last.
Sound::~Sound() {
    for (SoundBuffer& buffer : m_buffers) {
        alDeleteSources(1, &buffer.m_nSource);
        alDeleteSources(1, &buffer.m_nFadeSource);
        alDeleteBuffers(1, &buffer.m_nFadeSamples);
    }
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

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool SoundManager::Initialize() {
    // Without a sound device the libraries would each explain why on standard error, in
    // many lines; the caller says it once. A log level the user set is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    snd_lib_error_set_handler(IgnoreAlsaError);
    // Kept in a local until all steps succeed, so that a set m_pOutput means a working, current
    // context.
    auto output = std::make_unique<SoundOutput>();
    output->device = alcOpenDevice(nullptr);
    if (!output->device) return false;
    output->context = alcCreateContext(output->device, nullptr);
    if (!output->context || !alcMakeContextCurrent(output->context)) return false;
    m_pOutput = std::move(output);
    return true;
}

// Only the sample rate reaches the device; the channels and bits are just checked for range.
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
    const ALCint attributes[] = {ALC_FREQUENCY, samplesPerSecond, 0};
    return resetDevice && resetDevice(m_pOutput->device, attributes) == ALC_TRUE;
}

std::unique_ptr<Sound> SoundManager::Create(const std::string& path, size_t bufferCount) {
    if (!m_pOutput || bufferCount == 0) return nullptr;
    const std::optional<WavData> wav = ReadWavFile(path);
    if (!wav || (wav->channels != 1 && wav->channels != 2)) return nullptr;

    // OpenAL keeps an error until it is read, so an old one would otherwise be taken for a failure
    // here.
    alGetError();
    std::unique_ptr<Sound> sound(new Sound);
    sound->m_nSampleRate = wav->sampleRate;
    sound->m_nChannels = wav->channels;
    sound->m_pcm.resize(wav->samples.size());
    std::transform(wav->samples.begin(), wav->samples.end(), sound->m_pcm.begin(), [](float sample) {
        // Full scale 1.0 would be 32768, one more than int16_t holds, and is clamped to 32767; 0.5
        // gives 16384.
        return int16_t(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
    });
    alGenBuffers(1, &sound->m_nSamples);
    alBufferData(sound->m_nSamples, wav->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 sound->m_pcm.data(), ALsizei(sound->m_pcm.size() * sizeof(int16_t)), wav->sampleRate);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    auto placeOnListener = [](ALuint source) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    };
    for (size_t i = 0; i < bufferCount; ++i) {
        ALuint sources[2] = {0, 0}, fadeSamples = 0;
        alGenSources(2, sources);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alGenBuffers(1, &fadeSamples);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(2, sources);
            return nullptr;
        }
        // Stored before anything else can fail: from here ~Sound deletes these names on an early
        // return.
        sound->m_buffers.push_back(SoundBuffer(sources[0], sources[1], fadeSamples, *sound));
        alSourcei(sources[0], AL_BUFFER, ALint(sound->m_nSamples));
        placeOnListener(sources[0]);
        placeOnListener(sources[1]);
        if (alGetError() != AL_NO_ERROR) return nullptr;
    }
    return sound;
}

}  // namespace platform
