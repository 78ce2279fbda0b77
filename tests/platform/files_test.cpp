// Data files are read and written only when they are regular files: anything else in
// their place counts as missing at once instead of blocking the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("zephra-files-" + std::to_string(getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

TEST(RegularFiles, AnythingButARegularFileCountsAsMissing) {
    Folder folder;
    const fs::path fifo = folder.path / "zephra_6.X";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer that never writes: a reader that opened the FIFO would wait for ever.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    struct Case {
        const char* what;
        fs::path path;
    };
    for (const Case& c : {Case{"a FIFO", fifo}, Case{"a folder", folder.path}, Case{"a device", "/dev/zero"},
                          Case{"a missing file", folder.path / "none"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::OpenRegularFile(c.path), -1);
        EXPECT_FALSE(platform::ReadFileBytes(c.path));
        EXPECT_FALSE(platform::ReadWavFile(c.path.string()));
    }
    EXPECT_EQ(platform::CreateRegularFile(fifo), -1);
    EXPECT_FALSE(platform::WriteFileBytes(fifo, std::vector<std::uint8_t>{1, 2, 3}));
    // With no reader at all, opening a FIFO for writing would block too.
    close(writer);
    EXPECT_FALSE(platform::WriteFileBytes(fifo, std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(RegularFiles, ARegularFileIsReadWholeAndReplacedWhole) {
    Folder folder;
    const fs::path file = folder.path / "data.bin";
    ASSERT_TRUE(platform::WriteFileBytes(file, std::vector<std::uint8_t>(1000, 7)));
    ASSERT_TRUE(platform::WriteFileBytes(file, std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(platform::ReadFileBytes(file), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(platform::ReadFileBytes(file, 2)) << "over the size limit";
    const int fd = platform::OpenRegularFile(file);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
}

}  // namespace
