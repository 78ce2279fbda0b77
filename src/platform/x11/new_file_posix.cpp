#include <cstdio>

#include "platform/file_sync.h"

namespace platform {

// "x" makes the open fail on any existing name, a dangling link included.
std::FILE* CreateNewFile(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

bool MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
