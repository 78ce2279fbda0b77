// Making written data durable before it replaces a file: the operating system's calls
// that push a file's and a folder's content to the disk.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// Flushes the stream and waits until its file's content is on the disk.
bool SyncFileToDisk(std::FILE* file);
// Waits until the folder's entries (a rename into it) are on the disk. Best effort: some
// file systems cannot sync a folder, and the rename has happened either way.
void SyncFolderToDisk(const std::filesystem::path& folder);

}  // namespace platform
