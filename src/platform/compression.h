// Fast lossless packing of bytes held in memory for a while (pictures kept for reuse).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The bytes packed at the fastest level: fine for pictures with long runs.
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> bytes);
// The packed bytes unpacked into out, which must have exactly the original size; false
// for bytes that do not unpack to that size.
bool UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out);

}  // namespace platform
