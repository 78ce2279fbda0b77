// The screenshot: a bottom-up 24-bit bitmap with its two headers, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/screenshot.h"

namespace {

// Writes small surfaces with WriteScreenshot and checks what lands on disk. The fixture makes a
// temporary folder before each test and removes it afterwards. A call that succeeds returns an
// empty optional, and a failure carries its message. The file is read back as raw bytes, and the
// header fields are put together low byte first, so the checks do not depend on the machine's byte
// order. The other tests cover replacing an older file or a symbolic link, and a path that cannot
// be created.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}
uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterator skips no whitespace, so bytes such as 0x20 and 0x0A survive. A
    // file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

class ScreenshotTest : public ::testing::Test {
protected:
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("zephra-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(ScreenshotTest, HeadersAndPixelOrder) {
    // A 3 x 2 picture whose every pixel differs, with a junk x byte that must not leak.
    platform::Surface picture({3, 2, platform::Format::X8R8G8B8, platform::Pool::SystemMemory});
    const uint32_t top[3] = {0xAA102030, 0xAA405060, 0xAA708090};
    const uint32_t bottom[3] = {0xAAA0B0C0, 0xAAD0E0F0, 0xAA010203};
    for (int x = 0; x < 3; ++x) {
        picture.Pixels()[x] = top[x];
        // The second row starts at index 3, straight after the first.
        picture.Pixels()[3 + x] = bottom[x];
    }
    const auto path = folder / "screen.bmp";
    ASSERT_FALSE(WriteScreenshot(picture, path.c_str()).has_value());

    const std::vector<uint8_t> bytes = ReadFile(path);
    // Two rows of 9 bytes plus 54 header bytes make 72. This is an ASSERT because the reads below
    // index without a bounds check.
    ASSERT_EQ(bytes.size(), 3u * 2 * 3 + 54);
    EXPECT_EQ(Read16(bytes, 0), 0x4D42);
    EXPECT_EQ(Read32(bytes, 2), 72u);
    EXPECT_EQ(Read32(bytes, 6), 0u);
    EXPECT_EQ(Read32(bytes, 10), 54u);
    EXPECT_EQ(Read32(bytes, 14), 40u);
    EXPECT_EQ(Read32(bytes, 18), 3u);
    // A positive height marks the rows as stored bottom-up.
    EXPECT_EQ(Read32(bytes, 22), 2u);
    EXPECT_EQ(Read16(bytes, 26), 1);
    EXPECT_EQ(Read16(bytes, 28), 24);
    EXPECT_EQ(Read32(bytes, 30), 0u);
    EXPECT_EQ(Read32(bytes, 34), 18u);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(Read32(bytes, at), 0u);
    // The bottom row first, each pixel as blue, green, red; no row padding.
    const std::vector<uint8_t> pixels(bytes.begin() + 54, bytes.end());
    const std::vector<uint8_t> expected = {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01,
                                           0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70};
    EXPECT_EQ(pixels, expected);
}

TEST_F(ScreenshotTest, ACarPictureMakesTheKnownFileSize) {
    platform::Surface picture({384, 384, platform::Format::X8R8G8B8, platform::Pool::SystemMemory});
    const auto path = folder / "screen.bmp";
    std::ofstream(path) << "an older picture that is longer than nothing";
    ASSERT_FALSE(WriteScreenshot(picture, path.c_str()).has_value());
    EXPECT_EQ(std::filesystem::file_size(path), 442422u);
}

TEST_F(ScreenshotTest, ALinkAtTheNameIsReplacedAndItsTargetKept) {
    platform::Surface picture({4, 4, platform::Format::X8R8G8B8, platform::Pool::SystemMemory});
    const auto target = folder / "letter.txt";
    std::ofstream(target) << "the user's letter";
    // With every permission set on the target, the narrower mode expected below cannot have come
    // from it.
    std::filesystem::permissions(target, std::filesystem::perms::all);
    const auto path = folder / "screen.bmp";
    std::filesystem::create_symlink(target, path);
    ASSERT_FALSE(WriteScreenshot(picture, path.c_str()).has_value());
    EXPECT_EQ(ReadFile(target).size(), 17u);
    // symlink_status does not follow links; status would report a regular file even if the link
    // were still there.
    const auto status = std::filesystem::symlink_status(path);
    ASSERT_TRUE(std::filesystem::is_regular_file(status));
    EXPECT_EQ(std::filesystem::file_size(path), 4u * 4 * 3 + 54);
    using enum std::filesystem::perms;
    EXPECT_EQ(status.permissions(), owner_read | owner_write | group_read | others_read);
}

TEST_F(ScreenshotTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    platform::Surface picture({4, 4, platform::Format::X8R8G8B8, platform::Pool::SystemMemory});
    // The parent folder is never created, so opening the file must fail.
    const auto path = folder / "missing-folder" / "screen.bmp";
    const auto failure = WriteScreenshot(picture, path.c_str());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "Function \"Screenshot\": The file \"" + path.string() + "\" could not be created.");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
