/*
 * Packs and unpacks byte arrays with zlib; the original size is not stored with the packed bytes,
 * so the caller must keep it.
 */
#include <zlib.h>

#include "platform/compression.h"

namespace platform {

std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    // Room for the worst case; compress2 then sets size to the bytes really used.
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_SPEED) != Z_OK) return {};
    packed.resize(size);
    packed.shrink_to_fit();
    return packed;
}

bool UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
    uLongf size = uLongf(out.size());
    return uncompress(out.data(), &size, packed.data(), uLong(packed.size())) == Z_OK && size == out.size();
}

}  // namespace platform
