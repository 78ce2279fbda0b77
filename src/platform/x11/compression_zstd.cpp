/*
 * Packs bytes into one zstd frame and unpacks it; the unpacked size is not handed back, so callers
 * must size the output themselves.
 */
#include <zstd.h>

#include "platform/compression.h"

namespace platform {

std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> room(ZSTD_compressBound(bytes.size()));
    const size_t size = ZSTD_compress(room.data(), room.size(), bytes.data(), bytes.size(), 1);
    // Empty means failure, since even empty input packs to a frame with a header.
    if (ZSTD_isError(size)) return {};
    // Kept for long: exactly as large as the packed bytes.
    return std::vector<std::uint8_t>(room.begin(), room.begin() + std::ptrdiff_t(size));
}

bool UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
    const size_t size = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    // A frame shorter than out fails too, with out already partly written.
    return !ZSTD_isError(size) && size == out.size();
}

}  // namespace platform
