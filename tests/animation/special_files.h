// Files in a folder that are no regular files, for the loaders' refusal tests.
#pragma once

#include <filesystem>

// Makes a FIFO at the path; false where the system's folders hold none (Windows).
bool MakeFifo(const std::filesystem::path& path);
