#include "platform/compression.h"

#include <zlib.h>

namespace platform {

// Level 1: the pictures are packed every time the turntable keeps one.
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), 1) != Z_OK) return {};
    packed.resize(size);
    return packed;
}

bool UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
    uLongf size = uLongf(out.size());
    return uncompress(out.data(), &size, packed.data(), uLong(packed.size())) == Z_OK && size == out.size();
}

}  // namespace platform
