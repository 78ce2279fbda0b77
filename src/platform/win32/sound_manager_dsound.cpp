// The sound manager on DirectSound 8. A sound is one secondary buffer of its samples and
// its duplicates, which share them; each also has a short buffer of its own that plays
// the fade-out after a stop. The buffers are named in SoundBuffer by their slot in a table
// here, as OpenAL names its sources. Volumes and frequencies are DirectSound's own units.
#include "platform/sound_manager.h"

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/wav_file.h"

namespace platform {

struct SoundOutput {
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer* primary = nullptr;

    // The primary buffer goes before the device that made it.
    ~SoundOutput() {
        if (primary) primary->Release();
        if (device) device->Release();
    }
};

namespace {

// Slot n holds the buffer named n + 1; 0 names none.
std::vector<IDirectSoundBuffer8*> g_buffers;

// Name 0 and names beyond the table both give null, as does an emptied slot, so callers need only
// one test.
IDirectSoundBuffer8* BufferOf(unsigned name) { return name && name <= g_buffers.size() ? g_buffers[name - 1] : nullptr; }

// Takes over the caller's reference, which Drop later releases. The first empty slot is used
// again: with slots 0 and 2 taken, the new buffer goes to slot 1 and is named 2.
unsigned Keep(IDirectSoundBuffer8* buffer) {
    for (size_t i = 0; i < g_buffers.size(); ++i)
        if (!g_buffers[i]) {
            g_buffers[i] = buffer;
            return unsigned(i + 1);
        }
    g_buffers.push_back(buffer);
    return unsigned(g_buffers.size());
}

// The slot is emptied but not removed, since erasing it would shift the names of the buffers after
// it. A later Keep may give the same name to another buffer, so nobody may use a name once it is
// dropped.
void Drop(unsigned name) {
    if (IDirectSoundBuffer8* buffer = BufferOf(name)) {
        buffer->Stop();
        buffer->Release();
        g_buffers[name - 1] = nullptr;
    }
}

// Block alignment is the bytes of one frame, a sample for every channel. Stereo at 44100 gives 4
// bytes a frame and 176400 bytes a second.
WAVEFORMATEX Pcm16(int channels, int sampleRate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

// The buffers play whichever window has the focus: a desktop toy is never the focus.
IDirectSoundBuffer8* CreateBuffer(IDirectSound8& device, const WAVEFORMATEX& format, DWORD bytes) {
    WAVEFORMATEX wave = format;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // DirectSound refuses volume and frequency calls on a buffer made without the matching control
    // flags. The position flag asks for an accurate play cursor, from which the fade-out takes its
    // start.
    description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &wave;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device.CreateSoundBuffer(&description, &buffer, nullptr))) return nullptr;
    IDirectSoundBuffer8* buffer8 = nullptr;
    // The query adds a reference of its own, so the older interface is released either way. If the
    // query fails, buffer8 stays null and so does the result.
    buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer8));
    buffer->Release();
    return buffer8;
}

// Copies size bytes to the start of the buffer, which must be at least that large. Lock may hand
// the range back in two pieces, and the second continues where the first one ended.
bool Fill(IDirectSoundBuffer8& buffer, const void* bytes, DWORD size) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0, secondSize = 0;
    if (FAILED(buffer.Lock(0, size, &first, &firstSize, &second, &secondSize, 0))) return false;
    std::memcpy(first, bytes, firstSize);
    if (second) std::memcpy(second, static_cast<const uint8_t*>(bytes) + firstSize, secondSize);
    buffer.Unlock(first, firstSize, second, secondSize);
    return true;
}

}  // namespace

void SoundBuffer::Play(bool looping) {
    // Playing again keeps a playing buffer's position and only changes its looping.
    if (IDirectSoundBuffer8* buffer = BufferOf(m_nSource)) buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

void SoundBuffer::Stop() {
    // Without this test, a second Stop would start the fade-out again from the place where the
    // sound had already ended.
    if (!IsPlaying()) return;
    BufferOf(m_nSource)->Stop();
    PlayFadeOut();
}

// Renders the frames that would have been heard next, at a falling gain, and plays them from the
// separate fade buffer. Stop calls it once the source has halted; the source keeps its position,
// volume and frequency, so they can still be read here.
void SoundBuffer::PlayFadeOut() {
    IDirectSoundBuffer8* source = BufferOf(m_nSource);
    IDirectSoundBuffer8* fadeBuffer = BufferOf(m_nFadeSource);
    if (!source || !fadeBuffer) return;
    const Sound& sound = *m_pSound;
    const size_t channels = size_t(sound.m_nChannels);
    const size_t frames = sound.m_pcm.size() / channels;
    DWORD playCursor = 0, writeCursor = 0;
    source->GetCurrentPosition(&playCursor, &writeCursor);
    LONG volume = 0;
    DWORD frequency = 0;
    source->GetVolume(&volume);
    source->GetFrequency(&frequency);
    // The cursor counts bytes and the samples are 16-bit, so in stereo byte 4000 is frame 1000.
    const size_t offset = playCursor / (channels * 2);
    std::vector<int16_t> fade(size_t(m_nFadeSamples) * channels, 0);
    // A stopped buffer no longer tells whether it looped; a fade that runs past the end
    // goes on from the start, a few milliseconds at a falling gain.
    for (size_t k = 0; k < m_nFadeSamples; ++k) {
        // With 1000 frames and an offset of 990, k = 15 reads frame 5.
        const size_t frame = (offset + k) % frames;
        // Half a cosine wave, falling smoothly to zero at the last frame. With four fade frames
        // the weights are about 0.85, 0.5, 0.15 and 0. All channels of a frame share one weight.
        const double weight = 0.5 + 0.5 * std::cos(3.141592653589793 * double(k + 1) / double(m_nFadeSamples));
        for (size_t c = 0; c < channels; ++c)
            fade[k * channels + c] = int16_t(std::lround(sound.m_pcm[frame * channels + c] * weight));
    }
    // The fade of an earlier stop may still be sounding, so it is halted before its samples are
    // overwritten.
    fadeBuffer->Stop();
    if (!Fill(*fadeBuffer, fade.data(), DWORD(fade.size() * sizeof(int16_t)))) return;
    fadeBuffer->SetCurrentPosition(0);
    fadeBuffer->SetVolume(volume);
    // The tail must run at the source's current rate or its pitch would jump. The number of frames
    // is fixed, so at twice the rate the fade lasts half as long.
    fadeBuffer->SetFrequency(frequency);
    fadeBuffer->Play(0, 0, 0);
}

void SoundBuffer::Rewind() {
    if (IDirectSoundBuffer8* buffer = BufferOf(m_nSource)) buffer->SetCurrentPosition(0);
}

// Only the main buffer counts: right after Stop this is false although the fade-out can still be
// heard.
bool SoundBuffer::IsPlaying() const {
    DWORD status = 0;
    IDirectSoundBuffer8* buffer = BufferOf(m_nSource);
    return buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

void SoundBuffer::SetVolume(long volume) {
    if (IDirectSoundBuffer8* buffer = BufferOf(m_nSource))
        buffer->SetVolume(std::clamp(volume, SOUND_VOLUME_MIN, SOUND_VOLUME_MAX));
}

void SoundBuffer::SetFrequency(long frequency) {
    if (IDirectSoundBuffer8* buffer = BufferOf(m_nSource))
        buffer->SetFrequency(DWORD(std::clamp(frequency, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX)));
}

// Drop ignores name 0, which stands for a fade buffer that could not be made.
Sound::~Sound() {
    for (SoundBuffer& buffer : m_buffers) {
        Drop(buffer.m_nSource);
        Drop(buffer.m_nFadeSource);
    }
}

// The pointer leads into the sound itself and is valid only as long as the sound lives.
SoundBuffer* Sound::GetBuffer(size_t index) { return index < m_buffers.size() ? &m_buffers[index] : nullptr; }

void Sound::Reset() {
    for (SoundBuffer& buffer : m_buffers) buffer.Rewind();
}

bool Sound::IsSoundPlaying() const {
    return std::any_of(m_buffers.begin(), m_buffers.end(), [](const SoundBuffer& buffer) { return buffer.IsPlaying(); });
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

// The output is stored only after both calls succeed; on an early return its destructor releases
// the device. Until then m_pOutput stays null, and the methods that need a device report failure.
bool SoundManager::Initialize() {
    auto output = std::make_unique<SoundOutput>();
    if (FAILED(DirectSoundCreate8(nullptr, &output->device, nullptr))) return false;
    // The priority level lets the mix's format be set; the desktop stands in for a window.
    if (FAILED(output->device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) return false;
    m_pOutput = std::move(output);
    return true;
}

bool SoundManager::SetPrimaryBufferFormat(int channels, int samplesPerSecond, int bitsPerSample) {
    if (!m_pOutput) return false;
    if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16) ||
        samplesPerSecond < int(SOUND_FREQUENCY_MIN) || samplesPerSecond > int(SOUND_FREQUENCY_MAX))
        return false;
    // The primary buffer is made once and kept for later format changes. Its description gives no
    // size or format, since DirectSound wants both left empty for a primary buffer.
    if (!m_pOutput->primary) {
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        description.dwFlags = DSBCAPS_PRIMARYBUFFER;
        if (FAILED(m_pOutput->device->CreateSoundBuffer(&description, &m_pOutput->primary, nullptr))) return false;
    }
    // Pcm16 assumes 16 bits, so the fields that depend on the depth are worked out again. For
    // 8-bit stereo at 22050 the frame is 2 bytes and the rate 44100 bytes a second.
    WAVEFORMATEX format = Pcm16(channels, samplesPerSecond);
    format.wBitsPerSample = WORD(bitsPerSample);
    format.nBlockAlign = WORD(channels * bitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return SUCCEEDED(m_pOutput->primary->SetFormat(&format));
}

std::unique_ptr<Sound> SoundManager::Create(const std::string& path, size_t bufferCount) {
    if (!m_pOutput || bufferCount == 0) return nullptr;
    const std::optional<WavData> wav = ReadWavFile(path);
    if (!wav || (wav->channels != 1 && wav->channels != 2) || wav->sampleRate < int(SOUND_FREQUENCY_MIN) ||
        wav->sampleRate > int(SOUND_FREQUENCY_MAX))
        return nullptr;
    std::unique_ptr<Sound> sound(new Sound);
    sound->m_nSampleRate = wav->sampleRate;
    sound->m_nChannels = wav->channels;
    sound->m_pcm.resize(wav->samples.size());
    std::transform(wav->samples.begin(), wav->samples.end(), sound->m_pcm.begin(), [](float sample) {
        // 0.5 becomes 16384 and -1.0 becomes -32768. 1.0 would give 32768, one more than 16 bits
        // can hold, so it is clamped to 32767.
        return int16_t(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
    });
    // Counts frames, not single values: 2000 stereo values are 1000.
    sound->m_nSamples = unsigned(sound->m_pcm.size() / size_t(wav->channels));
    const WAVEFORMATEX format = Pcm16(wav->channels, wav->sampleRate);
    const DWORD bytes = DWORD(sound->m_pcm.size() * sizeof(int16_t));
    // At least one frame, so that the fade buffer never has a size of zero.
    const unsigned fadeFrames =
        std::max(1u, unsigned(std::lround(SOUND_STOP_FADE_SECONDS * wav->sampleRate)));
    IDirectSound8& device = *m_pOutput->device;
    IDirectSoundBuffer8* first = CreateBuffer(device, format, bytes);
    if (!first || !Fill(*first, sound->m_pcm.data(), bytes)) {
        // Not yet in the table, so no destructor would release this buffer.
        if (first) first->Release();
        return nullptr;
    }
    // The first pass stores the original and the later ones duplicates, which share its samples
    // but have their own position, volume and frequency. When a pass fails, returning destroys the
    // sound, and its destructor drops the buffers stored so far.
    for (size_t i = 0; i < bufferCount; ++i) {
        IDirectSoundBuffer8* buffer = first;
        if (i > 0) {
            IDirectSoundBuffer* duplicate = nullptr;
            if (FAILED(device.DuplicateSoundBuffer(reinterpret_cast<IDirectSoundBuffer*>(first), &duplicate))) return nullptr;
            buffer = nullptr;
            duplicate->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
            duplicate->Release();
            if (!buffer) return nullptr;
        }
        const unsigned source = Keep(buffer);
        // The fade buffer is created afresh, not duplicated, because writing a fade into shared
        // memory would overwrite the sound's own samples.
        IDirectSoundBuffer8* fade = CreateBuffer(device, format, DWORD(fadeFrames * format.nBlockAlign));
        const unsigned fadeSource = fade ? Keep(fade) : 0;
        // Stored before the fade is tested, so that the sound's destructor also releases the
        // source when the fade could not be made.
        sound->m_buffers.push_back(SoundBuffer(source, fadeSource, fadeFrames, *sound));
        if (!fade) return nullptr;
    }
    return sound;
}

}  // namespace platform
