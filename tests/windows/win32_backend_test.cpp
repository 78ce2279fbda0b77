// The Win32 backend's own parts: PNG through WIC, the RIFF reader, zlib packing, the
// wide-character files and safe saves, and GDI glyphs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "markup/safe_save.h"
#include "platform/compression.h"
#include "platform/file_sync.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives each test a folder of its own under the system's temporary directory, named after the
// test, so tests in this fixture never see each other's files.
class Win32Files : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("zephra_win32_") + info->name());
        // Clearing first as well as in TearDown matters when an earlier run died halfway: a
        // leftover file would spoil tests that create new names or count the folder's entries.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Goes through the standard stream, not the platform's writer, so a reader is tested on input
    // the platform code had no part in. Binary mode keeps a 0x0A byte from growing into CR LF, and
    // the temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    void Write(const fs::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path m_dir;
};

// --- PNG ---

platform::Image Gradient(int width, int height) {
    platform::Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(), {std::uint8_t(x * 40), std::uint8_t(y * 60), std::uint8_t(200 - x * 10),
                                                 std::uint8_t(255 - (x + y) * 20)});
    return image;
}

TEST(WicPng, PicturesRoundTripWithTheirAlpha) {
    const platform::Image image = Gradient(5, 3);
    const auto encoded = platform::EncodePng(image);
    ASSERT_TRUE(encoded);
    const auto decoded = platform::DecodePng(*encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    // The comparison is exact because PNG is lossless. Alpha falls from 255 to 135 across the 5 by
    // 3 picture, so a codec that premultiplied colours on the way would round some of them and
    // fail here.
    EXPECT_EQ(decoded->rgba, image.rgba);
}

// A PNG signature and header chunk of the given size, with a right checksum.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: 8000 is 0x1F40 and goes out as 00 00 1F 40.
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
    // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes, starting
    // at offset 12, after the 8-byte signature and the 4-byte length. With it right, a decoder
    // cannot turn the file down for a bad checksum.
    const uLong crc = crc32(0, out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
    return out;
}

TEST(WicPng, BrokenAndOversizedFilesFail) {
    // The cases cut pieces from this file. Its closing IEND chunk takes 12 bytes, so dropping 20
    // also damages the chunk before it.
    const Bytes valid = *platform::EncodePng(Gradient(8, 8));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"signature only", Bytes(valid.begin(), valid.begin() + 8)},
        {"cut in the pixel data", Bytes(valid.begin(), valid.end() - 20)},
        {"wider than the limit", PngHeaderOnly(platform::MAX_IMAGE_DIMENSION + 1, 1)},
        {"header without pixels", PngHeaderOnly(8000, 8000)},
    };
    for (const auto& c : cases) EXPECT_FALSE(platform::DecodePng(c.bytes)) << c.name;
    // Two by two texels of four bytes need 16; one byte is missing.
    EXPECT_FALSE(platform::EncodePng(platform::Image{2, 2, Bytes(15)})) << "too few pixels";
}

// --- WAVE ---

void Put16(Bytes& out, unsigned value) { out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)}); }
// RIFF numbers have the low byte first, the reverse of PNG: 8000 goes out as 40 1F 00 00.
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A RIFF file of a format chunk (extensible when asked) and a data chunk; declaredData
// overrides the data chunk's size.
Bytes Wave(unsigned tag, unsigned channels, unsigned bits, const Bytes& data, bool extensible = false,
           std::uint32_t declaredData = 0) {
    // Built apart from the file because its size is written ahead of it: 16 bytes plain, 40 when
    // extensible.
    Bytes format;
    Put16(format, extensible ? 0xFFFE : tag);
    Put16(format, channels);
    Put32(format, 8000);
    Put32(format, 8000 * channels * bits / 8);
    Put16(format, channels * bits / 8);
    Put16(format, bits);
    if (extensible) {
        // Size of the extension that follows: 2 for the valid bits, 4 for the channel mask and 16
        // for the GUID.
        Put16(format, 22);
        Put16(format, bits);
        Put32(format, 0);
        Put16(format, tag);  // the subformat GUID's first bytes
        // The rest of the GUID stays zero, so the extensible case passes only with a reader that
        // doesn't insist on the full standard GUID.
        format.insert(format.end(), 14, 0);
    }
    // The RIFF size is left at zero; the files that must decode need a reader that doesn't depend
    // on it.
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(out, std::uint32_t(format.size()));
    out.insert(out.end(), format.begin(), format.end());
    // The size says 3 but 4 bytes follow. A reader that skipped only 3 would look for the next
    // chunk one byte early and miss the data.
    out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});  // an odd chunk, padded
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, declaredData ? declaredData : std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST_F(Win32Files, WaveFormatsDecodeToFullScaleFloats) {
    const float half = 0.5f;
    Bytes floats(8);
    std::memcpy(floats.data(), &half, 4);
    const float minus = -0.25f;
    std::memcpy(floats.data() + 4, &minus, 4);
    const struct {
        const char* name;
        Bytes file;
        int channels;
        std::vector<float> samples;
    } cases[] = {
        {"16-bit", Wave(1, 1, 16, {0x00, 0x40, 0x00, 0x80}), 1, {0.5f, -1.0f}},
        {"8-bit unsigned", Wave(1, 1, 8, {0x80, 0xC0, 0x00}), 1, {0.0f, 0.5f, -1.0f}},
        {"24-bit stereo", Wave(1, 2, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
        {"32-bit float", Wave(3, 1, 32, floats), 1, {0.5f, -0.25f}},
        {"extensible 16-bit", Wave(1, 1, 16, {0x00, 0xC0}, true), 1, {-0.5f}},
    };
    // The samples compare exactly because each is a binary fraction: 0x4000 is 16384 / 32768 =
    // 0.5, the unsigned byte 0xC0 is (192 - 128) / 128 = 0.5, and the 24-bit 0xC00000 is -0.5.
    for (const auto& c : cases) {
        const fs::path path = m_dir / "sound.wav";
        Write(path, c.file);
        const auto wav = platform::ReadWavFile(path.string());
        ASSERT_TRUE(wav) << c.name;
        EXPECT_EQ(wav->channels, c.channels) << c.name;
        EXPECT_EQ(wav->sampleRate, 8000) << c.name;
        EXPECT_EQ(wav->samples, c.samples) << c.name;
    }
}

TEST_F(Win32Files, BrokenWaveFilesReadAsNothing) {
    // The data chunk is complete, two bytes declared and two present, so the lacking format is
    // what must make the read fail.
    Bytes noFormat = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 2, 0, 0, 0, 1, 2};
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"data cut short", Wave(1, 1, 16, {1, 2, 3, 4}, false, 400)},
        {"no format chunk", noFormat},
        {"compressed samples", Wave(2, 1, 4, {1, 2})},
        {"no samples", Wave(1, 1, 16, {})},
        {"not RIFF", Bytes(40, 'x')},
    };
    for (const auto& c : cases) {
        const fs::path path = m_dir / "broken.wav";
        Write(path, c.file);
        EXPECT_FALSE(platform::ReadWavFile(path.string())) << c.name;
    }
    EXPECT_FALSE(platform::ReadWavFile((m_dir / "missing.wav").string()));
    EXPECT_FALSE(platform::ReadWavFile(m_dir.string())) << "a folder";
}

// --- packing ---

TEST(ZlibPacking, BytesRoundTripAndWrongSizesFail) {
    Bytes smooth(300000), noise(5000);
    for (size_t i = 0; i < smooth.size(); ++i) smooth[i] = std::uint8_t(i / 1000);
    // Runs of 1000 equal bytes, which have to pack below 300000 / 50 = 6000 bytes further down.
    std::mt19937 random(7);
    for (auto& byte : noise) byte = std::uint8_t(random());
    for (const Bytes* original : {&smooth, &noise}) {
        const Bytes packed = platform::PackBytes(*original);
        ASSERT_FALSE(packed.empty());
        Bytes out(original->size());
        EXPECT_TRUE(platform::UnpackBytes(packed, out));
        EXPECT_EQ(out, *original);
        // The caller has to know the exact unpacked size: a buffer one byte off either way is an
        // error, not a partial result.
        Bytes shorter(original->size() - 1), longer(original->size() + 1);
        EXPECT_FALSE(platform::UnpackBytes(packed, shorter));
        EXPECT_FALSE(platform::UnpackBytes(packed, longer));
    }
    EXPECT_LT(platform::PackBytes(smooth).size(), smooth.size() / 50);
    Bytes out(10);
    EXPECT_FALSE(platform::UnpackBytes(noise, out)) << "not packed data";
}

// --- files ---

TEST_F(Win32Files, OnlyRegularFilesAreReadAndWritten) {
    const fs::path file = m_dir / "data.bin";
    ASSERT_TRUE(platform::WriteFileBytes(file, Bytes{1, 2, 3}));
    // Shorter than the first content on purpose: without truncation the file would read 9, 2, 3.
    ASSERT_TRUE(platform::WriteFileBytes(file, Bytes{9}));  // emptied first
    EXPECT_EQ(platform::ReadFileBytes(file), Bytes{9});
    EXPECT_FALSE(platform::ReadFileBytes(file, 0)) << "larger than allowed";
    EXPECT_FALSE(platform::ReadFileBytes(m_dir)) << "a folder";
    EXPECT_FALSE(platform::WriteFileBytes(m_dir, Bytes{1})) << "a folder";
    EXPECT_FALSE(platform::ReadFileBytes(m_dir / "missing"));
    EXPECT_LT(platform::OpenRegularFile("NUL"), 0) << "a device";
}

TEST_F(Win32Files, NewFilesNeverReplaceAndMovesDo) {
    const fs::path first = m_dir / "first", second = m_dir / "second";
    std::FILE* file = platform::CreateNewFile(first);
    ASSERT_TRUE(file);
    std::fputs("one", file);
    // Closing writes out the buffered text and releases the file, which Windows may refuse to move
    // while it is open.
    std::fclose(file);
    EXPECT_EQ(platform::CreateNewFile(first), nullptr) << "the name is taken";
    Write(second, {'t', 'w', 'o'});
    EXPECT_TRUE(platform::MoveFileOver(first, second));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(platform::ReadFileBytes(second), (Bytes{'o', 'n', 'e'}));
    EXPECT_FALSE(platform::MoveFileOver(m_dir / "missing", second));
}

TEST_F(Win32Files, SafeSavesReplaceFilesUnderNamesBeyondTheCodePage) {
    // UTF-8 inside the program, UTF-16 for the system: "Zéphyr Ωμέγα 飛行.xml".
    const fs::path path = m_dir / fs::path(L"Z\u00e9phyr \u03a9\u03bc\u03ad\u03b3\u03b1 \u98db\u884c.xml");
    Write(path, {'o', 'l', 'd'});
    ASSERT_TRUE(markup::SaveFileSafely(path, "new content"));
    const auto bytes = platform::ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new content");
    // The folder began empty, so the saved file must be its one entry; a temporary left beside it
    // would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no temporary left";
}

// --- glyphs ---

TEST(GdiFont, GlyphsHaveCoverageAndTheFaceFallsBack) {
    // The second name has no installed face, so the font opened is a substitute. The limits below
    // are loose enough to hold for either, and only a non-empty family name is asked for.
    for (const char* family : {"Verdana", "No Such Face At All"}) {
        auto font = platform::Font::Open(family, 16, 400);
        ASSERT_TRUE(font) << family;
        EXPECT_FALSE(font->FamilyName().empty()) << family;
        EXPECT_GT(font->Ascent(), 8) << family;
        EXPECT_GE(font->LineHeight(), 14) << family;
        const platform::GlyphInfo letter = font->Glyph(U'W');
        EXPECT_GT(letter.advance, 6) << family;
        EXPECT_GT(letter.width, 4) << family;
        EXPECT_GT(letter.height, 6) << family;
        EXPECT_GT(letter.top, 6) << "above the baseline: " << family;
        EXPECT_LT(letter.u0, letter.u1) << family;
        const platform::GlyphInfo space = font->Glyph(U' ');
        EXPECT_GT(space.advance, 1) << family;
        // A blank glyph may have either dimension zero, hence the product; its advance must still
        // move the pen.
        EXPECT_EQ(space.width * space.height, 0) << family;
    }
    auto regular = platform::Font::Open("Tahoma", 16, 400), bold = platform::Font::Open("Tahoma", 16, 700);
    ASSERT_TRUE(regular && bold);
    // A wider bold letter shows that the weight reaches the font, and that the second opening
    // doesn't hand back the regular face.
    EXPECT_GT(bold->Glyph(U'm').advance, regular->Glyph(U'm').advance);
}

}  // namespace
