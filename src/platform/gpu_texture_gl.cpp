/*
 * Turns CPU pictures into GL textures and replaces rows of existing ones. Files pass through the
 * cache to the image readers and then to CreateTexture or CreateCubeTexture, which upload RGBA as
 * it is. Flat and coverage pictures are first converted to premultiplied BGRA, which
 * CreateFlatBgra uploads whole and UploadRows in part. Sizes are checked before any GL call, since
 * GL reads the pixel memory without knowing its length. Creating and uploading need a current
 * context, and they leave the texture target they used bound to 0.
 */
#include "platform/gpu_texture.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/device.h"
#include "platform/resource_cache.h"

namespace platform {
namespace {

// The kind is part of the key because one cube map file can be asked for both ways: as a cube, or
// as a flat texture made from its first face.
CResourceCache<GpuTexture, TextureKind>& TextureCache() {
    static CResourceCache<GpuTexture, TextureKind> cache;
    return cache;
}

// Checks every level, though only level 0 is uploaded. Sides halve rounding down and stop at 1, so
// 5x3 must be followed by 2x1 and then 1x1.
bool ValidChain(const MipChain& levels) {
    if (levels.empty()) return false;
    int w = levels[0].width, h = levels[0].height;
    for (const Image& level : levels) {
        // The product is taken in size_t, so that large sides cannot overflow int; the tests
        // before it have already ruled out zero and negative sides.
        if (level.width != w || level.height != h || level.width <= 0 || level.height <= 0 ||
            level.rgba.size() != size_t(w) * h * 4)
            return false;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return true;
}

// Uploads level 0 only: the device samples with linear filters and no mip filter, which
// effects keep too, so no smaller level is ever read. Making the chain would cost a
// software renderer about a quarter of a second at start-up.
void UploadLevel0(GLenum target, const MipChain& levels) {
    // Writes to the texture bound by the caller. For a cube the target is one face, not the cube
    // map itself.
    glTexImage2D(target, 0, GL_RGBA8, levels[0].width, levels[0].height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 levels[0].rgba.data());
}

void SetSampling(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // With level 0 as the last level, and a minifying filter without mipmaps below, the texture is
    // complete with the one level it has. GL's default minifying filter expects a full chain.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Cube maps clamp, so that filtering at a face's border does not bring in texels from its
    // opposite edge; 2-D textures tile.
    const GLint wrap = target == GL_TEXTURE_CUBE_MAP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
}

}  // namespace

GpuTexture::~GpuTexture() {
    // Objects that outlive the context went with it.
    if (m_handle && HasContext()) glDeleteTextures(1, &m_handle);
}

std::shared_ptr<GpuTexture> CreateTexture(const MipChain& levels) {
    if (!ValidChain(levels)) return nullptr;
    // The constructor is private and open only to friends, which rules out std::make_shared.
    std::shared_ptr<GpuTexture> texture(new GpuTexture());
    texture->m_width = levels[0].width;
    texture->m_height = levels[0].height;
    glGenTextures(1, &texture->m_handle);
    glBindTexture(GL_TEXTURE_2D, texture->m_handle);
    // Rows are packed without padding. The alignment is context state, so it is set before each
    // upload rather than assumed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadLevel0(GL_TEXTURE_2D, levels);
    SetSampling(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Dropping the only reference runs the destructor, which deletes the GL name as well.
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return texture;
}

// Texels as the draw list's renderer blends them: premultiplied by their alpha, in the
// byte order of the render targets (b, g, r, a), which lets the rasteriser take its fast
// paths for flat pictures.
std::vector<uint8_t> PremultipliedBgra(const Image& image, int firstRow, int endRow) {
    // Holds only the requested rows, so its first texel is the start of firstRow. The caller must
    // have checked the picture's size and the row range.
    std::vector<uint8_t> texels(size_t(endRow - firstRow) * image.width * 4);
    const uint8_t* in = image.rgba.data() + size_t(firstRow) * image.width * 4;
    for (size_t i = 0; i < texels.size(); i += 4) {
        const unsigned a = in[i + 3];
        // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) /
        // 255 = 100. Alpha 255 keeps the colour and alpha 0 clears it. Blue is read from offset 2
        // and red from offset 0, which swaps RGBA into BGRA.
        texels[i] = uint8_t((in[i + 2] * a + 127) / 255);
        texels[i + 1] = uint8_t((in[i + 1] * a + 127) / 255);
        texels[i + 2] = uint8_t((in[i] * a + 127) / 255);
        texels[i + 3] = uint8_t(a);
    }
    return texels;
}

// Expects width * height * 4 bytes, which its callers ensure. It stands outside the unnamed
// namespaces because the class names it as a friend; a function inside one would be a different
// function without access to the private members.
std::shared_ptr<GpuTexture> CreateFlatBgra(int width, int height, const std::vector<uint8_t>& texels) {
    std::shared_ptr<GpuTexture> texture(new GpuTexture());
    texture->m_width = width;
    texture->m_height = height;
    glGenTextures(1, &texture->m_handle);
    glBindTexture(GL_TEXTURE_2D, texture->m_handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL_BGRA describes only the bytes in memory; GL puts the channels in place, so shaders still
    // read red as red.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    SetSampling(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return texture;
}

namespace {

// White texels of the given alpha, premultiplied: every channel is the alpha.
std::vector<uint8_t> CoverageBgra(std::span<const uint8_t> alpha) {
    // An alpha of 128 becomes 128, 128, 128, 128; with four equal channels the byte order makes no
    // difference.
    std::vector<uint8_t> texels(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) std::fill_n(texels.begin() + std::ptrdiff_t(i * 4), 4, alpha[i]);
    return texels;
}

// Overwrites rows firstRow to endRow - 1 of the existing storage. The texels begin at firstRow,
// not at the top of the picture, and the range must already be clamped.
bool UploadRows(GpuTexture& texture, int firstRow, int endRow, const std::vector<uint8_t>& texels) {
    glBindTexture(GL_TEXTURE_2D, texture.Handle());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, texture.Width(), endRow - firstRow, GL_BGRA, GL_UNSIGNED_BYTE,
                    texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

std::shared_ptr<GpuTexture> CreateFlatTexture(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * image.height * 4)
        return nullptr;
    return CreateFlatBgra(image.width, image.height, PremultipliedBgra(image, 0, image.height));
}

bool UpdateTextureRows(GpuTexture& texture, const Image& image, int firstRow, int endRow) {
    if (image.width != texture.Width() || image.height != texture.Height() ||
        image.rgba.size() != size_t(image.width) * image.height * 4)
        return false;
    // Clamping lets callers pass a generous range: for 256 rows, -3 to 300 becomes 0 to 256. A
    // range that ends up empty counts as success and makes no GL call.
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, image.height);
    if (firstRow >= endRow) return true;
    return UploadRows(texture, firstRow, endRow, PremultipliedBgra(image, firstRow, endRow));
}

std::shared_ptr<GpuTexture> CreateCoverageTexture(int width, int height, std::span<const uint8_t> alpha) {
    if (width <= 0 || height <= 0 || alpha.size() != size_t(width) * height) return nullptr;
    return CreateFlatBgra(width, height, CoverageBgra(alpha));
}

bool UpdateCoverageRows(GpuTexture& texture, std::span<const uint8_t> alpha, int firstRow, int endRow) {
    const size_t width = size_t(texture.Width());
    if (alpha.size() != width * texture.Height()) return false;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, texture.Height());
    if (firstRow >= endRow) return true;
    // Only the changed rows are expanded. At width 512, rows 10 to 14 take 2048 alpha bytes from
    // offset 5120 and upload 8192 bytes.
    return UploadRows(texture, firstRow, endRow,
                      CoverageBgra(alpha.subspan(size_t(firstRow) * width, size_t(endRow - firstRow) * width)));
}

// The first face sets the measure: it must be square, and the others must match its width and
// number of levels. One bad face rejects the cube before any GL object is made.
std::shared_ptr<GpuTexture> CreateCubeTexture(const CubeImage& cube) {
    const MipChain& first = cube.faces[0];
    if (!ValidChain(first) || first[0].width != first[0].height) return nullptr;
    for (const MipChain& face : cube.faces)
        if (!ValidChain(face) || face.size() != first.size() || face[0].width != first[0].width) return nullptr;
    std::shared_ptr<GpuTexture> texture(new GpuTexture());
    texture->m_kind = TextureKind::Cube;
    texture->m_width = texture->m_height = first[0].width;
    glGenTextures(1, &texture->m_handle);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture->m_handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Both APIs order the faces +x, -x, +y, -y, +z, -z and address them with the same
    // left-handed directions, with the top row of each face first.
    for (int face = 0; face < 6; ++face) UploadLevel0(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), cube.faces[face]);
    SetSampling(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return texture;
}

std::shared_ptr<GpuTexture> CreateTextureFromFile(const std::filesystem::path& path) {
    // The loader ignores its kind argument, as each of the two callers passes a fixed kind with a
    // loader to match.
    return TextureCache().Get(path, TextureKind::Flat, [](const std::filesystem::path& file, TextureKind) {
        std::optional<MipChain> levels = LoadTexture(file);
        return levels ? CreateTexture(*levels) : nullptr;
    });
}

std::shared_ptr<GpuTexture> CreateCubeTextureFromFile(const std::filesystem::path& path) {
    return TextureCache().Get(path, TextureKind::Cube, [](const std::filesystem::path& file, TextureKind) {
        std::optional<CubeImage> cube = LoadCubeTexture(file);
        return cube ? CreateCubeTexture(*cube) : nullptr;
    });
}

// Textures still held elsewhere live on until their last owner lets go.
void ClearTextureCache() { TextureCache().Clear(); }

}  // namespace platform
