/*
 * Reads and writes DDS textures in memory. DecodeDds unpacks the header into words, turns the
 * pixel format into a block type or four channel masks, checks that the file holds every level,
 * and then decodes face by face, each with its levels from large to small. LevelBytes serves both
 * the check and the read position, so the two cannot drift apart. Encoding validates the chains
 * first and writes one fixed 32-bit layout, which the decoder reads through its masks. Words are
 * put together byte by byte, so the host's byte order plays no part.
 */
#include "platform/image.h"

#include <algorithm>
#include <bit>

namespace platform {
namespace {

// The DDS header: a magic word, then 31 little-endian words.
constexpr std::uint32_t DDS_MAGIC = 0x20534444;  // "DDS "
// The pixels start right behind this, at byte 128.
constexpr std::size_t HEADER_BYTES = 4 + 124;

constexpr std::uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                        DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000, DDSD_DEPTH = 0x800000;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;
constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALL_FACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// Packs the first letter into the lowest byte, so the result equals what ReadWord makes of the
// same four letters in a file. The casts to uint8_t keep a negative char from filling the upper
// bytes with ones.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Word offsets inside the 124-byte header.
enum HeaderWord {
    // These count words after the magic one: H_HEIGHT is 2 and so sits at byte 4 + 2 × 4 = 12 of
    // the file. The jump to 18 passes over words 7 to 17, which get no name.
    H_SIZE = 0, H_FLAGS, H_HEIGHT, H_WIDTH, H_PITCH, H_DEPTH, H_MIPMAPS,
    H_PF_SIZE = 18, H_PF_FLAGS, H_PF_FOURCC, H_PF_BITS, H_PF_RMASK, H_PF_GMASK, H_PF_BMASK, H_PF_AMASK,
    H_CAPS, H_CAPS2, H_CAPS3, H_CAPS4, H_RESERVED2, HEADER_WORDS
};
static_assert(HEADER_WORDS * 4 == 124);

// Decoded pictures of one file are capped in total, so that a small compressed file
// cannot demand gigabytes.
constexpr std::uint64_t MAX_DECODED_BYTES = std::uint64_t(1) << 30;

std::uint32_t ReadWord(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadHalf(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

enum class Format { Dxt1, Dxt3, Dxt5, Masked };

// A channel's value is (pixel & mask) >> shift, in the range 0 to max.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // the largest value after shifting; 0 for an absent channel
};

struct PixelFormat {
    Format format = Format::Masked;
    int bytesPerPixel = 0;  // uncompressed only
    Channel r, g, b, a;
    bool hasAlpha = false;
};

// A channel mask must be one run of set bits inside the pixel.
std::optional<Channel> MakeChannel(std::uint32_t mask, int bits) {
    Channel c;
    if (mask == 0) return c;
    // A mask bit above the pixel could never be set. The test for 32 comes first because shifting
    // a 32-bit value by 32 is undefined.
    if (bits < 32 && (mask >> bits) != 0) return std::nullopt;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    // max must be an unbroken row of ones, so that adding 1 clears them all: 0xF800 gives shift 11
    // and max 31, and 31 & 32 is 0. A mask of 5 has a gap, and 5 & 6 is 4. For a full 32-bit mask
    // the sum wraps round to 0 and passes.
    if ((c.max & (c.max + 1)) != 0) return std::nullopt;
    return c;
}

std::optional<PixelFormat> ReadPixelFormat(const std::uint32_t* h) {
    PixelFormat pf;
    std::uint32_t flags = h[H_PF_FLAGS];
    if (flags & DDPF_FOURCC) {
        switch (h[H_PF_FOURCC]) {
            case FourCC('D', 'X', 'T', '1'): pf.format = Format::Dxt1; return pf;
            case FourCC('D', 'X', 'T', '3'): pf.format = Format::Dxt3; return pf;
            case FourCC('D', 'X', 'T', '5'): pf.format = Format::Dxt5; return pf;
            default: return std::nullopt;
        }
    }
    if (!(flags & DDPF_RGB)) return std::nullopt;
    int bits = static_cast<int>(h[H_PF_BITS]);
    if (bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    pf.bytesPerPixel = bits / 8;
    auto r = MakeChannel(h[H_PF_RMASK], bits), g = MakeChannel(h[H_PF_GMASK], bits),
         b = MakeChannel(h[H_PF_BMASK], bits);
    // Without the alpha flag the mask field does not count; passing 0 makes the channel absent,
    // which decodes as opaque.
    auto a = MakeChannel((flags & DDPF_ALPHAPIXELS) ? h[H_PF_AMASK] : 0, bits);
    if (!r || !g || !b || !a) return std::nullopt;
    pf.r = *r;
    pf.g = *g;
    pf.b = *b;
    pf.a = *a;
    pf.hasAlpha = a->mask != 0;
    return pf;
}

// Rows count as tightly packed. Blocks cover 4×4 pixels, and a partial one counts whole: 5×5 in
// DXT1 is 2 × 2 blocks, or 32 bytes, and a 1×1 level still takes 8.
std::uint64_t LevelBytes(const PixelFormat& pf, std::uint32_t width, std::uint32_t height) {
    if (pf.format == Format::Masked) return std::uint64_t(width) * height * pf.bytesPerPixel;
    std::uint64_t blocks = std::uint64_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (pf.format == Format::Dxt1 ? 8 : 16);
}

// Stretches a channel to 0-255 with rounding: 16 of 31 becomes (4080 + 15) / 31 = 132. The product
// is 64 bits wide because a channel may have up to 32 bits.
std::uint8_t Scale(std::uint32_t pixel, const Channel& c, std::uint8_t absent) {
    if (c.max == 0) return absent;
    std::uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.max == 255) return static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + c.max / 2) / c.max);
}

void DecodeMasked(const std::uint8_t* src, const PixelFormat& pf, Image& out) {
    std::size_t count = std::size_t(out.width) * out.height;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel = 0;
        // The lowest byte comes first: the bytes 10, 20, 30 (hex) of a 24-bit pixel make 0x302010.
        for (int k = 0; k < pf.bytesPerPixel; ++k) pixel |= std::uint32_t(src[k]) << (8 * k);
        src += pf.bytesPerPixel;
        std::uint8_t* d = &out.rgba[i * 4];
        d[0] = Scale(pixel, pf.r, 0);
        d[1] = Scale(pixel, pf.g, 0);
        d[2] = Scale(pixel, pf.b, 0);
        d[3] = Scale(pixel, pf.a, 255);
    }
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Copies the top bits into the gap at the bottom, so that full scale stays full: 31 becomes 248 |
// 7 = 255, and 16 becomes 128 | 4 = 132.
Rgba Expand565(std::uint16_t c) {
    std::uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4), std::uint8_t(b << 3 | b >> 2), 255};
}

Rgba Mix(Rgba p, Rgba q, int wp, int wq) {
    int total = wp + wq;
    return {std::uint8_t((p.r * wp + q.r * wq) / total), std::uint8_t((p.g * wp + q.g * wq) / total),
            std::uint8_t((p.b * wp + q.b * wq) / total), 255};
}

// The 8-byte colour half of every DXT block. DXT1 alone has the three-colour mode with
// transparent black, chosen by the order of the two end points.
void DecodeColourBlock(const std::uint8_t* block, bool allowTransparent, Rgba palette[4]) {
    std::uint16_t c0 = ReadHalf(block), c1 = ReadHalf(block + 2);
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    // Formats with their own alpha take four colours whatever the order. For DXT1, equal end
    // points fall into the other branch. Between red values 255 and 0, the blends are 170 and 85,
    // or a single 127 in the three-colour mode.
    if (c0 > c1 || !allowTransparent) {
        palette[2] = Mix(palette[0], palette[1], 2, 1);
        palette[3] = Mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1);
        palette[3] = {0, 0, 0, 0};
    }
}

// Two end points are followed by 16 three-bit indices into a table. 255 then 0 gives eight steps,
// with 218 at index 2 falling to 36 at index 7. 0 then 255 gives six, with 51 to 204 at indices 2
// to 5, and leaves 6 and 7 for exact 0 and 255.
void DecodeDxt5Alpha(const std::uint8_t* block, std::uint8_t alpha[16]) {
    int a0 = block[0], a1 = block[1];
    std::uint8_t table[8] = {std::uint8_t(a0), std::uint8_t(a1)};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) table[i + 1] = std::uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (int i = 1; i < 5; ++i) table[i + 1] = std::uint8_t(((5 - i) * a0 + i * a1) / 5);
        table[6] = 0;
        table[7] = 255;
    }
    // The six index bytes form one 48-bit number, since an index can straddle two bytes: the third
    // one takes bits 6 to 8.
    std::uint64_t bits = 0;
    for (int k = 0; k < 6; ++k) bits |= std::uint64_t(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7];
}

void DecodeBlocks(const std::uint8_t* src, Format format, Image& out) {
    int blockBytes = format == Format::Dxt1 ? 8 : 16;
    for (int by = 0; by < out.height; by += 4) {
        for (int bx = 0; bx < out.width; bx += 4, src += blockBytes) {
            std::uint8_t alpha[16];
            const std::uint8_t* colour = src;
            if (format == Format::Dxt3) {
                // Two pixels share a byte, low half first. Times 17 spreads 0-15 evenly over
                // 0-255, as 15 × 17 = 255.
                for (int i = 0; i < 16; ++i) alpha[i] = std::uint8_t(((src[i / 2] >> (4 * (i % 2))) & 15) * 17);
                colour = src + 8;
            } else if (format == Format::Dxt5) {
                DecodeDxt5Alpha(src, alpha);
                colour = src + 8;
            }
            Rgba palette[4];
            DecodeColourBlock(colour, format == Format::Dxt1, palette);
            std::uint32_t indices = ReadWord(colour + 4);
            for (int i = 0; i < 16; ++i) {
                int x = bx + i % 4, y = by + i / 4;
                // A block can hang over the edge: at width 5, the second block has one column
                // inside. Skipping the rest keeps the write inside the pixel's own row and the
                // buffer.
                if (x >= out.width || y >= out.height) continue;
                Rgba p = palette[(indices >> (2 * i)) & 3];
                if (format != Format::Dxt1) p.a = alpha[i];
                std::uint8_t* d = &out.rgba[(std::size_t(y) * out.width + x) * 4];
                d[0] = p.r;
                d[1] = p.g;
                d[2] = p.b;
                d[3] = p.a;
            }
        }
    }
}

// Counts the levels down to 1×1: 5×3 goes 5×3, 2×1, 1×1, and bit_width(5) is 3.
int FullChainLength(std::uint32_t width, std::uint32_t height) {
    return std::bit_width(std::max(width, height));
}

}  // namespace

std::optional<DdsTexture> DecodeDds(std::span<const std::uint8_t> bytes) {
    // This size test also keeps the later subtraction of HEADER_BYTES from wrapping below zero.
    if (bytes.size() < HEADER_BYTES || ReadWord(bytes.data()) != DDS_MAGIC) return std::nullopt;
    std::uint32_t h[HEADER_WORDS] = {};
    for (int i = 0; i < HEADER_WORDS; ++i) h[i] = ReadWord(bytes.data() + 4 + 4 * i);
    if (h[H_SIZE] != 124 || h[H_PF_SIZE] != 32) return std::nullopt;
    if ((h[H_FLAGS] & DDSD_DEPTH) || (h[H_CAPS2] & DDSCAPS2_VOLUME)) return std::nullopt;

    std::uint32_t width = h[H_WIDTH], height = h[H_HEIGHT];
    if (width == 0 || height == 0 || width > MAX_IMAGE_DIMENSION || height > MAX_IMAGE_DIMENSION) return std::nullopt;
    std::optional<PixelFormat> pf = ReadPixelFormat(h);
    if (!pf) return std::nullopt;

    std::uint32_t levels = (h[H_FLAGS] & DDSD_MIPMAPCOUNT) && h[H_MIPMAPS] > 0 ? h[H_MIPMAPS] : 1;
    // Also bounds the shifts below: with sides up to 8192 there are at most 14 levels.
    if (levels > std::uint32_t(FullChainLength(width, height))) return std::nullopt;

    DdsTexture texture;
    texture.cube = (h[H_CAPS2] & DDSCAPS2_CUBEMAP) != 0;
    if (texture.cube && ((h[H_CAPS2] & DDSCAPS2_ALL_FACES) != DDSCAPS2_ALL_FACES || width != height)) {
        return std::nullopt;
    }
    int faces = texture.cube ? 6 : 1;

    // Every size is checked against the file before any pixel is decoded.
    std::uint64_t dataBytes = 0, decodedBytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        std::uint32_t w = std::max(width >> level, 1u), hgt = std::max(height >> level, 1u);
        dataBytes += LevelBytes(*pf, w, hgt);
        decodedBytes += std::uint64_t(w) * hgt * 4;
    }
    // One 8192×8192 level decodes to 256 MiB and is within the limit, but six faces of it, 1.5
    // GiB, are not.
    if (dataBytes * faces > bytes.size() - HEADER_BYTES || decodedBytes * faces > MAX_DECODED_BYTES) {
        return std::nullopt;
    }

    const std::uint8_t* src = bytes.data() + HEADER_BYTES;
    texture.faces.resize(faces);
    for (MipChain& chain : texture.faces) {
        for (std::uint32_t level = 0; level < levels; ++level) {
            Image image;
            image.width = static_cast<int>(std::max(width >> level, 1u));
            image.height = static_cast<int>(std::max(height >> level, 1u));
            image.rgba.resize(std::size_t(image.width) * image.height * 4);
            if (pf->format == Format::Masked) {
                DecodeMasked(src, *pf, image);
            } else {
                DecodeBlocks(src, pf->format, image);
            }
            src += LevelBytes(*pf, image.width, image.height);
            chain.push_back(std::move(image));
        }
    }
    return texture;
}

namespace {

bool IsValidImage(const Image& image) {
    return image.width > 0 && image.height > 0 && image.width <= MAX_IMAGE_DIMENSION &&
           image.height <= MAX_IMAGE_DIMENSION && image.rgba.size() == std::size_t(image.width) * image.height * 4;
}

bool IsValidChain(const MipChain& levels) {
    if (levels.empty() || !IsValidImage(levels[0])) return false;
    if (levels.size() > std::size_t(FullChainLength(levels[0].width, levels[0].height))) return false;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (!IsValidImage(levels[i]) || levels[i].width != std::max(levels[0].width >> i, 1) ||
            levels[i].height != std::max(levels[0].height >> i, 1)) {
            return false;
        }
    }
    return true;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}

// Needs at least one face with at least one level, which the callers have checked; the sizes in
// the header come from the first face alone.
std::vector<std::uint8_t> EncodeFaces(std::span<const MipChain> faces, bool cube) {
    const Image& top = faces[0][0];
    std::uint32_t levels = static_cast<std::uint32_t>(faces[0].size());
    std::uint32_t h[HEADER_WORDS] = {};
    h[H_SIZE] = 124;
    h[H_FLAGS] = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT |
                 (levels > 1 ? DDSD_MIPMAPCOUNT : 0);
    h[H_HEIGHT] = static_cast<std::uint32_t>(top.height);
    h[H_WIDTH] = static_cast<std::uint32_t>(top.width);
    h[H_PITCH] = static_cast<std::uint32_t>(top.width) * 4;
    // A single level is written as count 0 without the flag, which DecodeDds reads as one level.
    h[H_MIPMAPS] = levels > 1 ? levels : 0;
    h[H_PF_SIZE] = 32;
    h[H_PF_FLAGS] = DDPF_RGB | DDPF_ALPHAPIXELS;
    h[H_PF_BITS] = 32;
    h[H_PF_RMASK] = 0x00FF0000;
    h[H_PF_GMASK] = 0x0000FF00;
    h[H_PF_BMASK] = 0x000000FF;
    h[H_PF_AMASK] = 0xFF000000;
    h[H_CAPS] = DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0) | (cube ? DDSCAPS_COMPLEX : 0);
    h[H_CAPS2] = cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALL_FACES : 0;

    std::vector<std::uint8_t> out;
    PutWord(out, DDS_MAGIC);
    for (std::uint32_t word : h) PutWord(out, word);
    for (const MipChain& chain : faces) {
        for (const Image& image : chain) {
            // A8R8G8B8 is stored little-endian: blue, green, red, alpha.
            for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
                out.insert(out.end(), {image.rgba[i + 2], image.rgba[i + 1], image.rgba[i], image.rgba[i + 3]});
            }
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeDds(const MipChain& levels) {
    if (!IsValidChain(levels)) return std::nullopt;
    return EncodeFaces(std::span(&levels, 1), false);
}

std::optional<std::vector<std::uint8_t>> EncodeCubeDds(const CubeImage& cube) {
    const MipChain& first = cube.faces[0];
    for (const MipChain& face : cube.faces) {
        // The first pass of the loop tests face 0 itself, so its chain is known to be non-empty
        // before first[0] is read.
        if (!IsValidChain(face) || face.size() != first.size() || face[0].width != first[0].width ||
            face[0].height != first[0].height || face[0].width != face[0].height) {
            return std::nullopt;
        }
    }
    return EncodeFaces(cube.faces, true);
}

bool SaveDds(const std::filesystem::path& path, const MipChain& levels) {
    std::optional<std::vector<std::uint8_t>> bytes = EncodeDds(levels);
    // Encoding comes first, so refused levels leave an existing file untouched.
    return bytes && WriteFileBytes(path, *bytes);
}

bool SaveCubeDds(const std::filesystem::path& path, const CubeImage& cube) {
    std::optional<std::vector<std::uint8_t>> bytes = EncodeCubeDds(cube);
    return bytes && WriteFileBytes(path, *bytes);
}

}  // namespace platform
