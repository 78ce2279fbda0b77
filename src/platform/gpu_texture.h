// Textures that shaders sample: 2-D pictures and cube maps at their full size only, made
// from the image readers' pictures. Files go through one cache, so every request for
// the same file and kind hands out the same object.
#pragma once

#include <filesystem>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/image.h"

namespace platform {

enum class TextureKind { Flat, Cube };

class GpuTexture {
public:
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    TextureKind Kind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned Handle() const { return m_handle; }

private:
    friend std::shared_ptr<GpuTexture> CreateTexture(const MipChain&);
    friend std::shared_ptr<GpuTexture> CreateCubeTexture(const CubeImage&);
    friend std::shared_ptr<GpuTexture> CreateFlatTexture(const Image&);
    friend std::shared_ptr<GpuTexture> CreateFlatBgra(int, int, const std::vector<std::uint8_t>&);
    GpuTexture() = default;
    TextureKind m_kind = TextureKind::Flat;
    unsigned m_handle = 0;
    int m_width = 0, m_height = 0;
};

// Smaller levels of the chain are ignored. Null for an empty or inconsistent picture.
std::shared_ptr<GpuTexture> CreateTexture(const MipChain& levels);
std::shared_ptr<GpuTexture> CreateCubeTexture(const CubeImage& cube);

// One level and no mip chain, for pictures drawn at their own size by the draw list
// (skins, glyph atlases); the texels are kept premultiplied by their alpha, as that
// renderer blends. Null for an empty or inconsistent picture.
std::shared_ptr<GpuTexture> CreateFlatTexture(const Image& image);
// Uploads rows firstRow to endRow − 1 of a picture of the texture's size into it.
bool UpdateTextureRows(GpuTexture& texture, const Image& image, int firstRow, int endRow);
// The same for a picture of white texels given by their alpha alone, one byte a texel
// (a glyph atlas): a quarter of the memory while it waits for its upload.
std::shared_ptr<GpuTexture> CreateCoverageTexture(int width, int height, std::span<const std::uint8_t> alpha);
bool UpdateCoverageRows(GpuTexture& texture, std::span<const std::uint8_t> alpha, int firstRow, int endRow);

// Through the cache; null when the file is missing or not a picture of that kind.
std::shared_ptr<GpuTexture> CreateTextureFromFile(const std::filesystem::path& path);
std::shared_ptr<GpuTexture> CreateCubeTextureFromFile(const std::filesystem::path& path);
// The cache lives as long as the device: its destruction empties it.
void ClearTextureCache();

}  // namespace platform
