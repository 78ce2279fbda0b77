// A FIFO in a folder, for the loaders' tests of files that are not regular files.
#pragma once

#include <filesystem>

// Makes a FIFO at the path; false where the system's folders hold none (Windows).
bool MakeFifo(const std::filesystem::path& path);
