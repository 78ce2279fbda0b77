// Replacing a file without ever leaving a damaged one: the new content goes to a
// temporary file of our own in the same folder, reaches the disk, and only then is renamed
// over the target. A crash, a full disk or a failed write leaves the old file as it was.
// A link in the target's place is replaced by the new file, never followed.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace markup {

// Who may read a file the save creates: everyone (0644), or only its owner (0600) for the
// user's own data. A regular file that is replaced keeps its own permissions.
enum class FileAccess { Everyone, OwnerOnly };

// True when the whole content is in place under path. On failure the old file (if any)
// is untouched, the temporary file is gone, and pFailure (when given) says why.
bool SaveFileSafely(const std::filesystem::path& path, std::string_view content,
                    FileAccess access = FileAccess::Everyone, std::error_code* pFailure = nullptr);

}  // namespace markup
