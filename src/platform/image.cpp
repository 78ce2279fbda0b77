/*
 * Reads a texture file whole and finds its decoder by trying them on the bytes, moving the pixels
 * out instead of copying them.
 */
#include "platform/image.h"

namespace platform {

std::optional<MipChain> LoadTexture(const std::filesystem::path& path) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    if (std::optional<Image> png = DecodePng(*bytes)) return MipChain{std::move(*png)};
    std::optional<DdsTexture> dds = DecodeDds(*bytes);
    if (!dds) return std::nullopt;
    return std::move(dds->faces[0]);
}

std::optional<CubeImage> LoadCubeTexture(const std::filesystem::path& path) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    std::optional<DdsTexture> dds = DecodeDds(*bytes);
    // A 2-D file holds one face, so the cube test must come before the loop that takes six.
    if (!dds || !dds->cube) return std::nullopt;
    CubeImage cube;
    for (int face = 0; face < 6; ++face) cube.faces[face] = std::move(dds->faces[face]);
    return cube;
}

}  // namespace platform
