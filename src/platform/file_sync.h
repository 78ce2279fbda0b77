// Making written data durable before it replaces a file: a new file that is surely ours,
// the operating system's calls that push a file's and a folder's content to the disk, and
// the rename that puts it in place.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// Flushes the stream and waits until its file's content is on the disk.
bool SyncFileToDisk(std::FILE* file);
// A file opened for writing that this call created: null when anything, a link included,
// already has the name.
std::FILE* CreateNewFile(const std::filesystem::path& path);
// Renames from over to in one step, replacing a file that is there, and returns when the
// rename is on the disk as far as the system can tell.
bool MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Waits until the folder's entries (a rename into it) are on the disk. Best effort: some
// file systems cannot sync a folder, and the rename has happened either way.
void SyncFolderToDisk(const std::filesystem::path& folder);

}  // namespace platform
