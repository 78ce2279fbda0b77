#include "platform/wav_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool ReadAt(int fd, uint64_t offset, unsigned char* bytes, size_t count) {
    return pread(fd, bytes, count, off_t(offset)) == ssize_t(count);
}

// libsndfile quietly shortens a data chunk that runs past the end of the file, so the
// chunk list is walked here to see whether the declared data is all there.
bool IsDataChunkComplete(int fd) {
    struct stat info{};
    if (fstat(fd, &info) != 0) return false;
    const uint64_t fileSize = uint64_t(info.st_size);
    unsigned char header[12];
    if (!ReadAt(fd, 0, header, sizeof header)) return false;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        return true;  // another container: libsndfile judges it alone
    }
    uint64_t offset = sizeof header;
    unsigned char chunk[8];
    while (ReadAt(fd, offset, chunk, sizeof chunk)) {
        const uint64_t size = ReadLittleEndian32(chunk + 4);
        offset += sizeof chunk;
        if (std::memcmp(chunk, "data", 4) == 0) return offset + size <= fileSize;
        offset += size + (size & 1);  // chunks are padded to even sizes
    }
    return false;
}

}  // namespace

std::optional<WavData> ReadWavFile(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    if (!IsDataChunkComplete(fd)) {
        close(fd);
        return std::nullopt;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        close(fd);
        return std::nullopt;
    }
    WavData data;
    data.channels = info.channels;
    data.sampleRate = info.samplerate;
    if (info.channels > 0 && info.frames > 0) {
        data.samples.resize(size_t(info.frames) * size_t(info.channels));
        data.samples.resize(size_t(sf_readf_float(file, data.samples.data(), info.frames)) *
                            size_t(info.channels));
    }
    sf_close(file);
    close(fd);
    if (data.samples.empty() || data.sampleRate <= 0) return std::nullopt;
    return data;
}

}  // namespace platform
