// Fast lossless packing of bytes held in memory for a while (pictures kept for reuse).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The bytes packed at a fast level: close to the smallest a general packer reaches on
// smooth pictures, and unpacked at a few gigabytes a second. Empty when packing failed.
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> bytes);
// The packed bytes unpacked into out, which must have exactly the original size; false
// for bytes that do not unpack to that size.
bool UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out);

}  // namespace platform
