/*
 * Checks the PNG and DDS readers and writers, from single encoded pixels up to whole cube maps and
 * textures decoded ahead. Input comes from libpng itself, from headers and blocks put together
 * byte by byte, and from the encoders under test; the decoded result is then compared with pixels
 * worked out by hand or with the picture that went in. Byte-level fixtures matter because a round
 * trip alone would miss a mistake that a writer and its reader share. Tests that touch the disk
 * share the ImageFiles fixture, which makes a folder before each test and deletes it afterwards.
 * The last tests feed damaged files to the decoders and follow prefetched textures through the
 * loaders.
 */
#include "platform/image.h"
#include "platform/texture_prefetch.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Channels are ints so that expected values can be written plainly and a failed comparison prints
// numbers, where a uint8_t would be printed as a character.
struct Pixel {
    int r, g, b, a;
};

// Expected pixels are listed row by row from the top left. Both size checks come first and leave
// the function on failure, so the loop cannot index past the end of rgba. A fatal failure here
// ends only this helper, not the test that called it.
void ExpectPixels(const Image& image, std::initializer_list<Pixel> expected) {
    ASSERT_EQ(image.rgba.size(), std::size_t(image.width) * image.height * 4);
    ASSERT_EQ(expected.size(), std::size_t(image.width) * image.height);
    std::size_t i = 0;
    for (const Pixel& p : expected) {
        const std::uint8_t* d = &image.rgba[i * 4];
        EXPECT_EQ(int(d[0]), p.r) << "red of pixel " << i;
        EXPECT_EQ(int(d[1]), p.g) << "green of pixel " << i;
        EXPECT_EQ(int(d[2]), p.b) << "blue of pixel " << i;
        EXPECT_EQ(int(d[3]), p.a) << "alpha of pixel " << i;
        ++i;
    }
}

// Byte i is seed + 7i modulo 256, so seed 11 starts with the pixel 11, 18, 25, 32. As 7 is odd,
// 256 bytes in a row are all different, which makes swapped channels, shifted rows or a lost alpha
// show up in a comparison.
Image MakeImage(int width, int height, std::uint8_t seed) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height * 4; ++i) image.rgba.push_back(std::uint8_t(seed + i * 7));
    return image;
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("zephra_image_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

// --- PNG fixtures written with libpng itself, in the colour types a file may use ---

struct PngFixture {
    int width, height, colorType, bitDepth;
    bool interlaced;
    std::vector<png_color> palette;
    // May be shorter than the palette: entries past its end are opaque. In the first palette case
    // only entry 0 has an alpha, 128, and entry 1 comes out as 255.
    std::vector<png_byte> paletteAlpha;  // tRNS for palette images
    std::optional<png_color_16> transparent;  // tRNS for grey and RGB images
    // All rows have the same length, so the size must be a multiple of height. A row is padded to
    // whole bytes: three 2-bit pixels take one byte, the first pixel in the highest bits.
    Bytes packedRows;  // rows as the file stores them, big-endian samples
};

// libpng calls this for each piece of output. The pointer it hands back is the one given to
// png_set_write_fn, so that must be a Bytes that lives until writing ends.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Goes straight to libpng instead of through EncodePng, because the reader has to cope with
// palettes, low bit depths, 16-bit samples and interlacing. Height must not be zero, as it divides
// the size of packedRows.
Bytes WritePngFixture(const PngFixture& fixture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::size_t rowBytes = fixture.packedRows.size() / fixture.height;
    std::vector<png_bytep> rows;
    // png_write_image wants pointers to non-const rows but only reads them, so the cast does not
    // let the fixture change.
    for (int y = 0; y < fixture.height; ++y) rows.push_back(const_cast<png_bytep>(&fixture.packedRows[y * rowBytes]));
    // With no error handler given, libpng reports an error by jumping back here. The vectors are
    // built before this point, so the jump does not skip the destructor of a vector created after
    // it.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "fixture could not be written";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
    }
    // For grey and RGB the same call takes one colour instead of a list of alphas: pixels equal to
    // it become fully transparent, all others stay opaque.
    if (fixture.transparent) png_set_tRNS(png, info, nullptr, 0, &*fixture.transparent);
    png_write_info(png, info);
    // Takes whole rows even for an interlaced file and makes the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Low bit depths are stretched to the full range, so a 1-bit 1 becomes 255, while 16-bit samples
// are scaled down: 0x8080 is 32896, and 32896 · 255 / 65535 = 128. The transparent colour must
// match in every channel: 1, 2, 3 vanishes but 1, 2, 4 stays opaque.
TEST(ImagePng, EveryColourTypeBecomesRgba8) {
    png_color_16 greyKey{};
    greyKey.gray = 0x40;
    png_color_16 rgbKey{};
    rgbKey.red = 1, rgbKey.green = 2, rgbKey.blue = 3;
    struct Case {
        const char* name;
        PngFixture fixture;
        std::initializer_list<Pixel> expected;
    } cases[] = {
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30}, {200, 100, 50}}, {128}, {}, {1, 0}},
         {{200, 100, 50, 255}, {10, 20, 30, 128}}},
        {"2-bit palette",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, {}, {0b10'01'00'00}},
         {{7, 8, 9, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}}},
        {"1-bit grey", {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}, {0b101'00000}},
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"8-bit grey with a transparent value", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, greyKey, {0x40, 0x41}},
         {{0x40, 0x40, 0x40, 0}, {0x41, 0x41, 0x41, 255}}},
        {"16-bit grey and alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, {}, {0x12, 0x34, 0xFF, 0xFF}},
         {{18, 18, 18, 255}}},  // 0x1234 · 255 / 65535 = 18.1
        {"16-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, {}, {0xFF, 0xFF, 0x80, 0x80, 0, 0}},
         {{255, 128, 0, 255}}},
        {"RGB with a transparent colour", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, rgbKey, {1, 2, 3, 1, 2, 4}},
         {{1, 2, 3, 0}, {1, 2, 4, 255}}},
        {"interlaced RGBA",
         {3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, {},
          {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8}},
         {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}, {6, 6, 6, 6},
          {7, 7, 7, 7}, {8, 8, 8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Image> image = DecodePng(WritePngFixture(c.fixture));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.fixture.width);
        EXPECT_EQ(image->height, c.fixture.height);
        ExpectPixels(*image, c.expected);
    }
}

TEST_F(ImageFiles, PngWriterRoundTripsThroughAFile) {
    Image image = MakeImage(5, 3, 11);
    fs::path file = m_dir / "picture.png";
    ASSERT_TRUE(SavePng(file, image));
    std::optional<Image> back = LoadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, image.rgba);

    EXPECT_FALSE(EncodePng(Image{2, 2, Bytes(15)}));  // one byte short
    EXPECT_FALSE(EncodePng(Image{0, 0, {}}));
    // The writer has to report a folder that does not exist through its result; it is not expected
    // to create one.
    EXPECT_FALSE(SavePng(m_dir / "missing-folder" / "x.png", image));
}

// A PNG that is only a header: its IHDR chunk claims the given size.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The eight signature bytes, then the chunk length 13 in big-endian order and the chunk type.
    // Width and height follow as the first eight of those 13 bytes.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
    }
    // Bit depth 8 and colour type 6 (RGBA), then the default compression, filter and no
    // interlacing: the last five of the 13 data bytes.
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The checksum covers the type and the data, 4 + 13 = 17 bytes from offset 12, but not the
    // length. It has to be right, or the decoder could refuse the file for its checksum and the
    // claimed size would never be tested.
    std::uint32_t crc = crc32(0, &out[12], 17);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
    return out;
}

TEST(ImagePng, BrokenAndOversizedFilesFail) {
    Bytes valid = *EncodePng(MakeImage(8, 8, 3));
    Bytes badCrc = valid;
    // Offset 29 is 8 bytes of signature, 4 of length, 4 of type and 13 of data.
    badCrc[29] ^= 0xFF;  // the IHDR checksum
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"signature only", Bytes(valid.begin(), valid.begin() + 8)},
        {"cut in the pixel data", Bytes(valid.begin(), valid.end() - 20)},
        {"broken header checksum", badCrc},
        {"wider than the limit", PngHeaderOnly(MAX_IMAGE_DIMENSION + 1, 1)},
        {"zero height", PngHeaderOnly(4, 0)},
        {"large size in a tiny file", PngHeaderOnly(8000, 8000)},
    };
    // Cutting 20 bytes goes past the 12-byte IEND chunk into the chunk before it. The 8000 × 8000
    // header claims 256,000,000 bytes of pixels in a file of 33 bytes.
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodePng(c.bytes)) << c.name;
    }
}

// --- DDS fixtures built byte by byte ---

struct DdsHeader {
    // The defaults describe one 32-bit pixel, so four bytes of data complete the file and a test
    // sets only the fields it is about.
    std::uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
    std::uint32_t width = 1, height = 1, mipCount = 0;
    std::uint32_t pfFlags = 0x40, fourCC = 0, bits = 32;
    // Red, green, blue, alpha. They apply to the pixel read as a little-endian number, so with
    // these values the file holds blue first and alpha last.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::uint32_t caps = 0x1000, caps2 = 0;
    std::uint32_t size = 124;
};

// Lowest byte first, as DDS stores its numbers: 0x11223344 becomes 44 33 22 11.
void Put(Bytes& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}

// Writes the four magic bytes and 31 words, 128 bytes in all, so pixel data starts at offset 128.
// The order is fixed by the format, with height before width; adding or dropping a word would
// shift every later field. Nothing is checked, so that broken headers can be built too.
Bytes Dds(const DdsHeader& h, const Bytes& data) {
    Bytes out = {'D', 'D', 'S', ' '};
    Put(out, h.size);
    Put(out, h.flags);
    Put(out, h.height);
    Put(out, h.width);
    Put(out, 0);  // pitch
    Put(out, 0);  // depth
    Put(out, h.mipCount);
    for (int i = 0; i < 11; ++i) Put(out, 0);
    Put(out, 32);
    Put(out, h.pfFlags);
    Put(out, h.fourCC);
    Put(out, h.bits);
    for (std::uint32_t m : h.masks) Put(out, m);
    Put(out, h.caps);
    Put(out, h.caps2);
    for (int i = 0; i < 3; ++i) Put(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The code is packed with D in the lowest byte, so that Put writes the letters in reading order.
// Bits and masks keep the 32-bit defaults, and the tests expect the decoder to go by the
// four-character code.
DdsHeader Dxt(char kind, std::uint32_t width, std::uint32_t height) {
    DdsHeader h;
    h.pfFlags = 0x4;
    h.fourCC = std::uint32_t('D') | 'X' << 8 | 'T' << 16 | std::uint32_t(kind) << 24;
    h.width = width;
    h.height = height;
    return h;
}

// Makes a single row, as height stays 1; the data needs width · bits / 8 bytes. An alpha mask of
// zero also leaves bit 0x1 out of pfFlags, and the cases then expect alpha 255.
DdsHeader Masked(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                 std::uint32_t width) {
    DdsHeader h;
    h.bits = bits;
    h.masks[0] = r, h.masks[1] = g, h.masks[2] = b, h.masks[3] = a;
    h.pfFlags = a ? 0x41 : 0x40;
    h.width = width;
    return h;
}

// Colour end points in 5:6:5: pure red and pure blue.
constexpr std::uint8_t RED_LO = 0x00, RED_HI = 0xF8, BLUE_LO = 0x1F, BLUE_HI = 0x00;

TEST(ImageDds, UncompressedMasksDecode) {
    struct Case {
        const char* name;
        DdsHeader header;
        Bytes data;
        std::initializer_list<Pixel> expected;
    } cases[] = {
        {"A8R8G8B8", Masked(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 2), {1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40},
         {{3, 2, 1, 4}, {0x30, 0x20, 0x10, 0x40}}},
        {"X8R8G8B8 ignores the fourth byte", Masked(32, 0xFF0000, 0xFF00, 0xFF, 0, 1), {1, 2, 3, 4}, {{3, 2, 1, 255}}},
        {"A8B8G8R8", Masked(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 1), {1, 2, 3, 4}, {{1, 2, 3, 4}}},
        {"X8B8G8R8", Masked(32, 0xFF, 0xFF00, 0xFF0000, 0, 1), {1, 2, 3, 4}, {{1, 2, 3, 255}}},
        {"R8G8B8", Masked(24, 0xFF0000, 0xFF00, 0xFF, 0, 2), {1, 2, 3, 4, 5, 6}, {{3, 2, 1, 255}, {6, 5, 4, 255}}},
        // 0xF81F: red and blue full, green empty; 0x07E0: green only.
        {"R5G6B5", Masked(16, 0xF800, 0x07E0, 0x001F, 0, 2), {0x1F, 0xF8, 0xE0, 0x07}, {{255, 0, 255, 255}, {0, 255, 0, 255}}},
        // 0x8010: alpha set, blue 16 of 31 (132); 0x7C00: red only, transparent.
        {"A1R5G5B5", Masked(16, 0x7C00, 0x03E0, 0x001F, 0x8000, 2), {0x10, 0x80, 0x00, 0x7C},
         {{0, 0, 132, 255}, {255, 0, 0, 0}}},
    };
    // In the first case the bytes 1, 2, 3, 4 form 0x04030201, so the red mask 0xFF0000 picks 3.
    // Without a mip count the file must give one face with one level.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DdsTexture> dds = DecodeDds(Dds(c.header, c.data));
        ASSERT_TRUE(dds);
        EXPECT_FALSE(dds->cube);
        ASSERT_EQ(dds->faces.size(), 1u);
        ASSERT_EQ(dds->faces[0].size(), 1u);
        ExpectPixels(dds->faces[0][0], c.expected);
    }
}

TEST(ImageDds, DxtBlocksDecodedByHand) {
    // Indices, two bits per pixel from the low end: row 0 = 0, 1, 2, 3, the other rows 0.
    const Bytes rowOfAll = {0xE4, 0x00, 0x00, 0x00};
    // Each end point is two bytes, low byte first: red is 0xF800 and blue is 0x001F. So this block
    // has c0 > c1 and blueRed has c0 < c1, which is what selects the DXT1 mode.
    Bytes redBlue = {RED_LO, RED_HI, BLUE_LO, BLUE_HI};
    redBlue.insert(redBlue.end(), rowOfAll.begin(), rowOfAll.end());
    Bytes blueRed = {BLUE_LO, BLUE_HI, RED_LO, RED_HI};
    blueRed.insert(blueRed.end(), rowOfAll.begin(), rowOfAll.end());
    // DXT3 and DXT5 blocks hold eight bytes of alpha before the eight bytes of colour. The alpha
    // is taken by value, so the arrays below are not changed.
    auto withAlpha = [](Bytes alpha, const Bytes& colour) {
        alpha.insert(alpha.end(), colour.begin(), colour.end());
        return alpha;
    };
    // DXT3: four bits per pixel from the low nibble: 15, 0, 8, 1, then zeros.
    Bytes dxt3Alpha = {0x0F, 0x18, 0, 0, 0, 0, 0, 0};
    // DXT5 codes, three bits per pixel: 0, 1, 2, 7 = 0b111'010'001'000 = 0xE88.
    Bytes dxt5Eight = {255, 0, 0x88, 0x0E, 0, 0, 0, 0};
    // a0 <= a1 with codes 2, 5, 6, 7 = 0b111'110'101'010 = 0xFAA.
    Bytes dxt5Six = {10, 200, 0xAA, 0x0F, 0, 0, 0, 0};
    Bytes redRed = {RED_LO, RED_HI, RED_LO, RED_HI};
    redRed.insert(redRed.end(), rowOfAll.begin(), rowOfAll.end());
    // Interpolated values are cut off, not rounded: the midpoint 127.5 is expected as 127, and
    // 1530 / 7 = 218.57 as 218. The widening of 5-bit channels in the mask test does round, 131.6
    // to 132.
    struct Case {
        const char* name;
        DdsHeader header;
        Bytes data;
        std::initializer_list<Pixel> row0;
        Pixel rest;  // rows 1 to 3 all use index 0
    } cases[] = {
        // c0 > c1: two thirds and one third between red and blue.
        {"DXT1 four colours", Dxt('1', 4, 4), redBlue, {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}, {255, 0, 0, 255}},
        // c0 <= c1: the midpoint and transparent black.
        {"DXT1 one-bit alpha", Dxt('1', 4, 4), blueRed, {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}, {0, 0, 255, 255}},
        // DXT3 never uses the transparent mode, whatever the end point order.
        {"DXT3", Dxt('3', 4, 4), withAlpha(dxt3Alpha, blueRed),
         {{0, 0, 255, 255}, {255, 0, 0, 0}, {85, 0, 170, 136}, {170, 0, 85, 17}}, {0, 0, 255, 0}},
        // a0 > a1: code 2 is (6 · 255 + 0) / 7 = 218, code 7 is (1 · 255 + 6 · 0) / 7 = 36.
        {"DXT5 eight alphas", Dxt('5', 4, 4), withAlpha(dxt5Eight, redBlue),
         {{255, 0, 0, 255}, {0, 0, 255, 0}, {170, 0, 85, 218}, {85, 0, 170, 36}}, {255, 0, 0, 255}},
        // a0 <= a1: code 2 is (4 · 10 + 200) / 5 = 48, code 5 is (10 + 4 · 200) / 5 = 162, then 0 and 255.
        {"DXT5 six alphas", Dxt('5', 4, 4), withAlpha(dxt5Six, redBlue),
         {{255, 0, 0, 48}, {0, 0, 255, 162}, {170, 0, 85, 0}, {85, 0, 170, 255}}, {255, 0, 0, 10}},
        // Equal end points count as c0 <= c1.
        {"DXT1 equal end points", Dxt('1', 4, 4), redRed,
         {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DdsTexture> dds = DecodeDds(Dds(c.header, c.data));
        ASSERT_TRUE(dds);
        const Image& image = dds->faces[0][0];
        ASSERT_EQ(image.width, 4);
        // The first 16 bytes are the four pixels of row 0; the other 48 are the twelve pixels that
        // share index 0.
        Image row0{4, 1, Bytes(image.rgba.begin(), image.rgba.begin() + 16)};
        ExpectPixels(row0, c.row0);
        Image rest{4, 3, Bytes(image.rgba.begin() + 16, image.rgba.end())};
        ExpectPixels(rest, {c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest, c.rest});
    }
}

TEST(ImageDds, SmallDxtLevelsUseTheTopLeftOfTheirBlock) {
    // A 2 × 2 image is one block, of which pixels 0, 1, 4 and 5 are shown.
    DdsHeader h = Dxt('1', 2, 2);
    // The mip count is paired with this flag, as in the case with too many levels further down.
    h.flags |= 0x20000;
    h.mipCount = 2;
    // Each index byte is one row of the block. 0b0100 gives indices 0 and 1, and 0b1110 gives 2
    // and 3, so the two shown rows use all four colours.
    Bytes data = {RED_LO, RED_HI, BLUE_LO, BLUE_HI, 0b0100, 0b1110, 0, 0};  // level 0: red, blue / blue, c3
    // A 1 × 1 level still takes a whole block of eight bytes, of which only the lowest two bits of
    // the indices matter here: 0b01, blue.
    Bytes level1 = {RED_LO, RED_HI, BLUE_LO, BLUE_HI, 0b01, 0, 0, 0};        // level 1: blue
    data.insert(data.end(), level1.begin(), level1.end());
    std::optional<DdsTexture> dds = DecodeDds(Dds(h, data));
    ASSERT_TRUE(dds);
    ASSERT_EQ(dds->faces[0].size(), 2u);
    ExpectPixels(dds->faces[0][0], {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}});
    ExpectPixels(dds->faces[0][1], {{0, 0, 255, 255}});
    // The two levels need 16 bytes. With 15 the whole decode must fail rather than return level 0
    // alone.
    EXPECT_FALSE(DecodeDds(Dds(h, Bytes(data.begin(), data.end() - 1))));
}

// Every face and level gets its own seed, face · 40 + level, as long as there are fewer than 40
// levels, so faces or levels in the wrong order are noticed. Sizes halve and stop at 1.
CubeImage MakeCube(int size, int levels) {
    CubeImage cube;
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < levels; ++level) {
            int s = std::max(size >> level, 1);
            cube.faces[face].push_back(MakeImage(s, s, std::uint8_t(face * 40 + level)));
        }
    }
    return cube;
}

TEST_F(ImageFiles, CubeMapsRoundTripWithAndWithoutMipLevels) {
    // One level is a file without mip levels; three are the full chain of a 4 × 4 face: 4, 2, 1.
    // The second round writes over the file of the first.
    for (int levels : {1, 3}) {
        SCOPED_TRACE(levels);
        CubeImage cube = MakeCube(4, levels);
        fs::path file = m_dir / "cube.dds";
        ASSERT_TRUE(SaveCubeDds(file, cube));
        std::optional<CubeImage> back = LoadCubeTexture(file);
        ASSERT_TRUE(back);
        for (int face = 0; face < 6; ++face) {
            ASSERT_EQ(back->faces[face].size(), std::size_t(levels));
            for (int level = 0; level < levels; ++level) {
                EXPECT_EQ(back->faces[face][level].width, 4 >> level);
                EXPECT_EQ(back->faces[face][level].rgba, cube.faces[face][level].rgba) << "face " << face;
            }
        }
        // A 2-D load of a cube gives its first face.
        std::optional<MipChain> flat = LoadTexture(file);
        ASSERT_TRUE(flat);
        EXPECT_EQ((*flat)[0].rgba, cube.faces[CUBE_POSITIVE_X][0].rgba);
    }
}

TEST(ImageDds, WriterLaysOutTheStandardHeader) {
    Image image{2, 1, {10, 20, 30, 40, 50, 60, 70, 80}};
    Bytes bytes = *EncodeDds({image, Image{1, 1, {1, 2, 3, 4}}});
    // Reads a little-endian number at a byte offset from the start of the file, magic included, so
    // each offset is four more than within the header proper.
    auto word = [&](std::size_t offset) {
        return std::uint32_t(bytes[offset]) | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
               std::uint32_t(bytes[offset + 3]) << 24;
    };
    // The header, then 2 · 1 · 4 bytes for level 0 and 1 · 1 · 4 for level 1, with no padding
    // between them.
    ASSERT_EQ(bytes.size(), 128u + 8 + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ");
    EXPECT_EQ(word(4), 124u);
    EXPECT_EQ(word(12), 1u);   // height
    EXPECT_EQ(word(16), 2u);   // width
    EXPECT_EQ(word(20), 8u);   // pitch
    EXPECT_EQ(word(28), 2u);   // mip levels
    EXPECT_EQ(word(76), 32u);  // pixel format size
    EXPECT_EQ(word(88), 32u);  // bits per pixel
    EXPECT_EQ(word(92), 0x00FF0000u);
    EXPECT_EQ(word(104), 0xFF000000u);
    EXPECT_EQ(word(112), 0u);  // not a cube
    // Pixels are stored blue, green, red, alpha.
    EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.begin() + 132), (Bytes{30, 20, 10, 40}));
    EXPECT_EQ(word(108), 0x401008u);  // texture, complex, mip levels
    Bytes cube = *EncodeCubeDds(MakeCube(2, 1));
    EXPECT_EQ(cube.size(), 128u + 6 * 16);
    // Bit 0x200 marks the cube and the six bits of 0xFC00 stand for its faces. Leaving out 0x8000,
    // as a case in BrokenFilesFail does, drops one face.
    EXPECT_EQ(std::uint32_t(cube[112]) | cube[113] << 8, 0xFE00u);  // cube map with all six faces
}

TEST(ImageDds, WriterRefusesInconsistentImages) {
    Image square = MakeImage(4, 4, 1);
    CubeImage mixedLevels = MakeCube(4, 2);
    // Face 3 now has one level and the other faces two.
    mixedLevels.faces[3].pop_back();
    CubeImage notSquare;
    for (MipChain& face : notSquare.faces) face = {MakeImage(4, 2, 0)};
    EXPECT_FALSE(EncodeDds({}));
    EXPECT_FALSE(EncodeDds({Image{4, 4, Bytes(63)}}));
    EXPECT_FALSE(EncodeDds({square, MakeImage(3, 2, 0)}));  // level 1 must be 2 × 2
    // A 4 × 4 picture ends at 1 × 1 after three levels, so a fourth is refused although its size
    // is 1 × 1.
    EXPECT_FALSE(EncodeDds({square, MakeImage(2, 2, 0), MakeImage(1, 1, 0), MakeImage(1, 1, 0)}));
    EXPECT_FALSE(EncodeCubeDds(mixedLevels));
    EXPECT_FALSE(EncodeCubeDds(notSquare));
    EXPECT_FALSE(EncodeCubeDds(CubeImage{}));
}

TEST(ImageDds, BrokenFilesFail) {
    const Bytes onePixel = {1, 2, 3, 4};
    // Starts from the default header and changes only what the case names, so that the refusal can
    // be traced to that change.
    auto with = [](auto change) {
        DdsHeader h;
        change(h);
        return h;
    };
    Bytes valid = Dds(DdsHeader{}, onePixel);
    Bytes wrongMagic = valid;
    wrongMagic[3] = 'X';
    // Where the header is at fault, the data is long enough otherwise: the cube without -Z has 24
    // bytes, enough for six faces of one pixel, and the second mip level has 8 bytes to read from.
    // The 8192 × 8192 DXT1 case would need 2048 · 2048 · 8 bytes, over 33 million, and has 64.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(valid.begin(), valid.begin() + 100)},
        {"wrong magic", wrongMagic},
        {"wrong header size", Dds(with([](DdsHeader& h) { h.size = 100; }), onePixel)},
        {"no pixel data", Dds(DdsHeader{}, {})},
        {"one byte short", Dds(with([](DdsHeader& h) { h.width = 2; }), {1, 2, 3, 4, 5, 6, 7})},
        {"zero width", Dds(with([](DdsHeader& h) { h.width = 0; }), onePixel)},
        {"wider than the limit", Dds(with([](DdsHeader& h) { h.width = MAX_IMAGE_DIMENSION + 1; }), onePixel)},
        {"huge size, tiny file", Dds(Dxt('1', 8192, 8192), Bytes(64))},
        {"width overflows 32 bits", Dds(with([](DdsHeader& h) { h.width = 0xFFFFFFFF; }), onePixel)},
        {"more mip levels than halvings",
         Dds(with([](DdsHeader& h) { h.flags |= 0x20000, h.mipCount = 2; }), Bytes(8))},
        {"unknown four-character code", Dds(with([](DdsHeader& h) { h.pfFlags = 0x4, h.fourCC = 0x31495441; }), Bytes(8))},
        {"eight bits per pixel", Dds(with([](DdsHeader& h) { h.bits = 8; }), onePixel)},
        {"mask with a gap", Dds(with([](DdsHeader& h) { h.masks[0] = 0x00F0F000; }), onePixel)},
        {"mask beyond the pixel", Dds(Masked(16, 0xF800, 0x07E0, 0x1F0000, 0, 1), {0, 0})},
        {"no format flags", Dds(with([](DdsHeader& h) { h.pfFlags = 0; }), onePixel)},
        {"volume texture", Dds(with([](DdsHeader& h) { h.flags |= 0x800000, h.caps2 = 0x200000; }), onePixel)},
        {"cube without -Z", Dds(with([](DdsHeader& h) { h.caps2 = 0x200 | 0x7C00; }), Bytes(24))},
        {"cube missing face data", Dds(with([](DdsHeader& h) { h.caps2 = 0xFE00; }), Bytes(20))},
        {"cube with oblong faces", Dds(with([](DdsHeader& h) { h.caps2 = 0xFE00, h.width = 2; }), Bytes(48))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeDds(c.bytes)) << c.name;
    }
}

TEST_F(ImageFiles, TexturesAreRecognisedByContent) {
    Image image = MakeImage(3, 2, 9);
    fs::path pngNamedDds = m_dir / "really_a_png.dds";
    fs::path ddsNamedPng = m_dir / "really_a_dds.png";
    ASSERT_TRUE(SavePng(pngNamedDds, image));
    ASSERT_TRUE(SaveDds(ddsNamedPng, {image}));
    // Both names lie about their content, so a loader that went by the extension would fail on
    // each.
    for (const fs::path& file : {pngNamedDds, ddsNamedPng}) {
        std::optional<MipChain> texture = LoadTexture(file);
        ASSERT_TRUE(texture) << file;
        EXPECT_EQ((*texture)[0].rgba, image.rgba) << file;
    }
    EXPECT_FALSE(LoadCubeTexture(ddsNamedPng));  // a 2-D file is no cube
    EXPECT_FALSE(LoadCubeTexture(pngNamedDds));
    EXPECT_FALSE(LoadTexture(m_dir / "missing.png"));
    EXPECT_FALSE(LoadTexture(m_dir));
    fs::path junk = m_dir / "junk.png";
    // 300 bytes are more than either format's header needs, so the content has to be refused and
    // not just the length.
    ASSERT_TRUE(WriteFileBytes(junk, Bytes(300, 0x5A)));
    EXPECT_FALSE(LoadTexture(junk));
}

// Every prefix and thousands of random corruptions of valid files: each decode either
// fails or returns a consistent picture. The sanitizer build of the fuzz target
// digs deeper; this keeps the ordinary build honest.
void ExpectConsistent(const std::optional<Image>& image) {
    // No result counts as a pass, since refusing damaged input is correct. Only a picture that is
    // returned has to hold together.
    if (!image) return;
    ASSERT_GT(image->width, 0);
    ASSERT_GT(image->height, 0);
    ASSERT_EQ(image->rgba.size(), std::size_t(image->width) * image->height * 4);
}

void ExpectConsistent(const std::optional<DdsTexture>& dds) {
    if (!dds) return;
    ASSERT_EQ(dds->faces.size(), dds->cube ? 6u : 1u);
    for (const MipChain& chain : dds->faces) {
        ASSERT_FALSE(chain.empty());
        // Wrapping the level in an optional selects the picture overload above, so each level gets
        // the same size check.
        for (const Image& level : chain) ExpectConsistent(std::optional<Image>(level));
    }
}

TEST(ImageRobustness, TruncatedAndCorruptedFilesNeverBreakTheReaders) {
    // 8 × 8 pixels are four blocks of 16 bytes each, hence 64.
    Bytes dxt5 = Dds(Dxt('5', 8, 8), Bytes(64, 0x3C));
    std::vector<Bytes> seeds = {*EncodePng(MakeImage(7, 5, 1)),
                                WritePngFixture({3, 1, PNG_COLOR_TYPE_PALETTE, 8, true, {{1, 2, 3}, {4, 5, 6}}, {7}, {}, {0, 1, 0}}),
                                *EncodeCubeDds(MakeCube(4, 3)), dxt5,
                                Dds(Masked(16, 0x7C00, 0x03E0, 0x001F, 0x8000, 4), Bytes(8, 0x81))};
    // The fixed seed makes every run try the same corruptions, so a failure can be repeated.
    std::mt19937 random(1234);
    for (const Bytes& seed : seeds) {
        // Covers every length from zero up to one byte less than the whole file. Both readers get
        // each piece, so each also meets data of the other format.
        for (std::size_t length = 0; length < seed.size(); ++length) {
            Bytes cut(seed.begin(), seed.begin() + length);
            ExpectConsistent(DecodePng(cut));
            ExpectConsistent(DecodeDds(cut));
        }
        for (int round = 0; round < 2000; ++round) {
            Bytes mutated = seed;
            int flips = 1 + int(random() % 4);
            // The value XORed in is 1 to 255, never 0, so each step does change a byte. Two steps
            // may still hit the same byte.
            for (int k = 0; k < flips; ++k) mutated[random() % mutated.size()] ^= std::uint8_t(1 + random() % 255);
            ExpectConsistent(DecodePng(mutated));
            ExpectConsistent(DecodeDds(mutated));
        }
    }
}

// Texture files decoded ahead are taken once by the loaders, as the files would have
// given them: with the files gone after the prefetch, the first loads still get them, a
// broken file stays broken, and a second load reads the file again.
TEST_F(ImageFiles, PrefetchedTexturesAreTakenOnceAsTheFilesWouldGiveThem) {
    const Image flat = MakeImage(3, 2, 40), other = MakeImage(2, 2, 90);
    const CubeImage cube = MakeCube(4, 1);
    const fs::path sub = m_dir / "deeper";
    fs::create_directories(sub);
    ASSERT_TRUE(SavePng(m_dir / "flat.png", flat));
    ASSERT_TRUE(SavePng(m_dir / "OTHER.PNG", other));
    ASSERT_TRUE(SaveCubeDds(m_dir / "cube.dds", cube));
    ASSERT_TRUE(SavePng(sub / "deeper.png", flat));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the prefetch starts.
    std::ofstream(m_dir / "broken.png") << "not a picture";
    PrefetchTextures({m_dir});
    EXPECT_FALSE(LoadPng(m_dir / "missing.png"));  // waits for the prefetch to end
    // From here on a successful load can only come from what was decoded ahead. The files must not
    // go before the wait above, or the prefetch might still be about to read them.
    for (const char* name : {"flat.png", "OTHER.PNG", "cube.dds", "broken.png"}) fs::remove(m_dir / name);

    // The extra "." spells the same file differently; the prefetched picture must still be found.
    const std::optional<Image> png = LoadPng(m_dir / "." / "flat.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->rgba, flat.rgba);
    const std::optional<MipChain> texture = LoadTexture(m_dir / "OTHER.PNG");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->at(0).rgba, other.rgba);
    const std::optional<CubeImage> cubeLoaded = LoadCubeTexture(m_dir / "cube.dds");
    ASSERT_TRUE(cubeLoaded);
    EXPECT_EQ(cubeLoaded->faces[CUBE_NEGATIVE_Y][0].rgba, cube.faces[CUBE_NEGATIVE_Y][0].rgba);
    EXPECT_FALSE(LoadTexture(m_dir / "broken.png"));
    // The file is gone and its prefetched picture was handed out above, so nothing is left to
    // load.
    EXPECT_FALSE(LoadPng(m_dir / "flat.png")) << "taken once";
    // Saves a different picture under the old name, so the next load shows whether the new file
    // was read or the earlier picture came back.
    ASSERT_TRUE(SavePng(m_dir / "flat.png", other));
    EXPECT_EQ(LoadPng(m_dir / "flat.png")->rgba, other.rgba) << "read again";
    EndTexturePrefetch();
    // Only the folder's own files were decoded ahead.
    fs::remove(sub / "deeper.png");
    EXPECT_FALSE(LoadPng(sub / "deeper.png"));
}

}  // namespace
}  // namespace platform
