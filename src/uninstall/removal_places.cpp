/*
 * Decides by text alone, without looking at the disk, whether a path is one that may be removed.
 */
#include "uninstall/removal_places.h"

#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The places are UTF-8 whatever the system's narrow code page is.
fs::path PathOf(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string TextOf(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

bool IsExpectedPlace(const std::string& path, const std::string& tail)
{
    const fs::path placePath = PathOf(path);
    // The comparison with the normal form refuses paths such as "/a/../b", which normalizes to
    // "/b".
    if (path.empty() || !placePath.is_absolute() || TextOf(placePath.lexically_normal()) != path)
        return false;
    const fs::path folders = placePath.relative_path();
    const fs::path tailPath = PathOf(tail).lexically_normal();
    const auto nPlaceParts = std::distance(folders.begin(), folders.end());
    const auto nTailParts = std::distance(tailPath.begin(), tailPath.end());
    if (nPlaceParts < nTailParts + 1)
        return false;
    // Whole components are compared from the end: "/home/u/.local/share/x" has 5 parts, so the
    // tail "share/x" is matched from index 3, and "share/x2" would fail.
    auto itPlace = std::next(folders.begin(), nPlaceParts - nTailParts);
    for (auto itTail = tailPath.begin(); itTail != tailPath.end(); ++itTail, ++itPlace) {
        if (*itPlace != *itTail)
            return false;
    }
    return true;
}
