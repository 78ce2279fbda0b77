// Whole data files in and out. Only regular files are read or written: a FIFO, a device or a
// folder in a data file's place counts as missing, as opening or reading it could block
// for ever or never end. The check is made on the opened file, so a file swapped in
// after the check cannot get past it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A read-only, close-on-exec descriptor of a regular file, or -1. Never blocks.
int OpenRegularFile(const std::filesystem::path& path);

// A write-only, close-on-exec descriptor of a regular file, created or emptied, or -1
// when something else (a FIFO, a device) is in its place. Never blocks.
int CreateRegularFile(const std::filesystem::path& path);

// The whole file, or nothing when it cannot be read or is larger than maxBytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes = 1u << 30);
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Gives the open file these permissions; by the open file, not its name, so that nothing
// put in its name's place meanwhile is changed instead.
bool SetFilePermissions(std::FILE* file, std::filesystem::perms permissions);

}  // namespace platform
