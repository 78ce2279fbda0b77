// WAVE files read by walking their RIFF chunks: integer PCM of 8 to 32 bits and 32-bit
// floats, plain or in the extensible format header.
#include "platform/wav_file.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/files.h"
#include "wide_text.h"

namespace platform {

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint64_t MAX_WAV_BYTES = 256u << 20;

// WAVE fields are little-endian, so the bytes are joined by shifts: 0x44 0xAC gives 0xAC44, which
// is 44100.
uint16_t Read16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t Read32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Checks the header so that ReadWavFile can divide by blockAlign and Sample needs only two cases;
// anything else gives nullopt.
std::optional<Format> ReadFormat(std::span<const uint8_t> chunk) {
    if (chunk.size() < 16) return std::nullopt;
    Format format;
    format.tag = Read16(chunk.data());
    format.channels = Read16(chunk.data() + 2);
    // A rate above the int range turns negative here and is refused by the check below.
    format.sampleRate = int(Read32(chunk.data() + 4));
    format.blockAlign = Read16(chunk.data() + 12);
    format.bits = Read16(chunk.data() + 14);
    // The extensible header names the real format in the first two bytes of its GUID.
    if (format.tag == FORMAT_EXTENSIBLE) {
        if (chunk.size() < 40) return std::nullopt;
        format.tag = Read16(chunk.data() + 24);
    }
    const bool integer = format.tag == FORMAT_PCM && format.bits >= 8 && format.bits <= 32 && format.bits % 8 == 0;
    const bool floating = format.tag == FORMAT_FLOAT && format.bits == 32;
    if (!integer && !floating) return std::nullopt;
    // Samples must be packed without gaps, since ReadWavFile steps through them by bits / 8: 2
    // channels of 16 bits need a blockAlign of 4.
    if (format.channels <= 0 || format.sampleRate <= 0 || format.blockAlign != format.channels * format.bits / 8)
        return std::nullopt;
    return format;
}

float Sample(const uint8_t* bytes, const Format& format) {
    if (format.tag == FORMAT_FLOAT) {
        const uint32_t word = Read32(bytes);
        float value;
        // Copying the bits keeps the float's pattern; a cast would convert the number instead.
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    // 0 becomes -1, 128 becomes 0 and 255 becomes about 0.992.
    if (format.bits == 8) return (int(bytes[0]) - 128) / 128.0f;  // 8-bit samples are unsigned
    // The sample's bytes at the top of a 32-bit word keep its sign.
    uint32_t word = 0;
    const int size = format.bits / 8;
    // For 16 bits the shifts are 16 and 24, so the bytes 00 80 give 0x80000000, which is -1 after
    // the division.
    for (int i = 0; i < size; ++i) word |= uint32_t(bytes[i]) << (8 * (4 - size + i));
    return float(int32_t(word) / 2147483648.0);
}

}  // namespace

std::optional<WavData> ReadWavFile(const std::string& path) {
    const auto file = ReadFileBytes(std::filesystem::path(Widen(path)), MAX_WAV_BYTES);
    if (!file || file->size() < 12) return std::nullopt;
    const std::span<const uint8_t> bytes(*file);
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<Format> format;
    size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + offset;
        // Held in 64 bits so that the sum in the bounds check cannot wrap where size_t has 32.
        const uint64_t size = Read32(chunk + 4);
        offset += 8;
        // A cut-off copy would end in a click.
        if (offset + size > bytes.size()) return std::nullopt;
        const std::span<const uint8_t> body = bytes.subspan(offset, size_t(size));
        // A refused format leaves this empty, and the data chunk then fails as if no format had
        // come.
        if (std::memcmp(chunk, "fmt ", 4) == 0) format = ReadFormat(body);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The samples cannot be decoded without their format, so it has to come before them.
            if (!format) return std::nullopt;
            WavData data;
            data.channels = format->channels;
            data.sampleRate = format->sampleRate;
            // An incomplete last frame is dropped: 10 bytes at a blockAlign of 4 make 2 frames.
            const size_t frames = body.size() / size_t(format->blockAlign);
            data.samples.reserve(frames * size_t(format->channels));
            const size_t sampleBytes = size_t(format->bits / 8);
            // Counts single samples, not frames; the channels stay interleaved as in the file.
            for (size_t i = 0; i < frames * size_t(format->channels); ++i)
                data.samples.push_back(Sample(body.data() + i * sampleBytes, *format));
            if (data.samples.empty()) return std::nullopt;
            return data;
        }
        // A chunk of 5 bytes is stepped over as 6. If the last one lacks its padding, offset
        // passes the end and the loop stops.
        offset += size_t(size) + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace platform
