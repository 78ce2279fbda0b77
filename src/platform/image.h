// Pictures on the CPU side: PNG and DDS files read into and written from plain RGBA8
// pixels. The readers take any file, however broken or hostile, and either return
// the whole picture or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/files.h"

namespace platform {

// Larger pictures are refused, so that a file's header cannot make us allocate
// more than a texture of the device could hold anyway.
inline constexpr int MAX_IMAGE_DIMENSION = 8192;

// One picture level: rows from the top, 4 bytes per pixel in the order R, G, B, A.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Level 0 first; every further level halves both sides, down to at least 1.
using MipChain = std::vector<Image>;

enum CubeFace { CUBE_POSITIVE_X, CUBE_NEGATIVE_X, CUBE_POSITIVE_Y, CUBE_NEGATIVE_Y, CUBE_POSITIVE_Z, CUBE_NEGATIVE_Z };

// Six square faces of one size, each with the same number of levels.
struct CubeImage {
    std::array<MipChain, 6> faces;
};

// A DDS file's content: one face for a 2-D texture, six (in CubeFace order) for a cube.
struct DdsTexture {
    bool cube = false;
    std::vector<MipChain> faces;
};

// PNG of any colour type and bit depth (palette, grey, 16-bit, transparency chunk).
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);
std::optional<Image> LoadPng(const std::filesystem::path& path);
// 8-bit RGBA PNG; empty for an inconsistent image.
std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image);
bool SavePng(const std::filesystem::path& path, const Image& image);

// DDS: uncompressed 16/24/32-bit RGB(A) with any channel masks, DXT1, DXT3 and DXT5;
// 2-D or complete cube maps, with or without mip levels.
std::optional<DdsTexture> DecodeDds(std::span<const std::uint8_t> bytes);
// Uncompressed 32-bit A8R8G8B8, keeping every given level; empty when the levels do not
// halve properly or (for a cube) the faces are not square and alike.
std::optional<std::vector<std::uint8_t>> EncodeDds(const MipChain& levels);
std::optional<std::vector<std::uint8_t>> EncodeCubeDds(const CubeImage& cube);
bool SaveDds(const std::filesystem::path& path, const MipChain& levels);
bool SaveCubeDds(const std::filesystem::path& path, const CubeImage& cube);

// Texture files are recognised by their content, not by their name. A 2-D load of
// a cube map gives its +X face.
std::optional<MipChain> LoadTexture(const std::filesystem::path& path);
std::optional<CubeImage> LoadCubeTexture(const std::filesystem::path& path);

}  // namespace platform
