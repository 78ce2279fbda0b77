#include "platform/image.h"

#include <fstream>

namespace platform {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || std::uint64_t(size) > maxBytes) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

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
    if (!dds || !dds->cube) return std::nullopt;
    CubeImage cube;
    for (int face = 0; face < 6; ++face) cube.faces[face] = std::move(dds->faces[face]);
    return cube;
}

}  // namespace platform
