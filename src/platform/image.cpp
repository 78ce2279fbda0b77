/*
 * Loads picture files for the callers that need pixels. Each loader first takes the result decoded
 * ahead of time for its path, if there is one, and otherwise reads and decodes the file itself;
 * failure at any step gives an empty result.
 */
#include "platform/image.h"

#include "platform/texture_prefetch.h"

namespace platform {

std::optional<Image> LoadPng(const std::filesystem::path& path) {
    // A prefetched entry settles the answer: if it holds no PNG, the result is empty and the file
    // is not read.
    if (std::optional<DecodedTexture> decoded = TakePrefetchedTexture(path)) return std::move(decoded->png);
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return DecodePng(*bytes);
}

std::optional<MipChain> LoadTexture(const std::filesystem::path& path) {
    if (std::optional<DecodedTexture> decoded = TakePrefetchedTexture(path)) {
        if (decoded->png) return MipChain{std::move(*decoded->png)};
        if (!decoded->dds) return std::nullopt;
        return std::move(decoded->dds->faces[0]);
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    // Both decoders work on the same bytes, so the file is read once; a PNG becomes a chain of one
    // level.
    if (std::optional<Image> png = DecodePng(*bytes)) return MipChain{std::move(*png)};
    std::optional<DdsTexture> dds = DecodeDds(*bytes);
    if (!dds) return std::nullopt;
    return std::move(dds->faces[0]);
}

std::optional<CubeImage> LoadCubeTexture(const std::filesystem::path& path) {
    std::optional<DdsTexture> dds;
    if (std::optional<DecodedTexture> decoded = TakePrefetchedTexture(path)) {
        dds = std::move(decoded->dds);
    } else {
        std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
        if (!bytes) return std::nullopt;
        dds = DecodeDds(*bytes);
    }
    // A 2-D DDS is refused here, which also guarantees the six faces moved below.
    if (!dds || !dds->cube) return std::nullopt;
    CubeImage cube;
    for (int face = 0; face < 6; ++face) cube.faces[face] = std::move(dds->faces[face]);
    return cube;
}

}  // namespace platform
