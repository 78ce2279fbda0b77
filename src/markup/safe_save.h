// Replacing a file without ever leaving a damaged one: the new content goes to a
// temporary file in the same folder, reaches the disk, and only then is renamed over the
// target. A crash, a full disk or a failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace markup {

// True when the whole content is in place under path. On failure the old file (if any)
// is untouched and the temporary file is gone.
bool SaveFileSafely(const std::filesystem::path& path, std::string_view content);

}  // namespace markup
