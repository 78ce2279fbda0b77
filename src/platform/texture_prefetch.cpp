/*
 * Decodes whole folders of textures on one background thread and hands each result out at most
 * once. The future holds the work until the first take or the end collects it into the decoded
 * map, and later takes only look there. Neither global has a lock: the thread touches neither of
 * them, so the public functions must all be called from one thread.
 */
#include "platform/texture_prefetch.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

using Decoded = std::map<std::filesystem::path, DecodedTexture>;

std::future<Decoded> g_prefetch;
std::optional<Decoded> g_decoded;  // once the prefetch has ended

// The key of a file, whichever way its path was written.
std::filesystem::path Key(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical;
}

bool IsTextureName(const std::filesystem::path& path) {
    std::string ending = path.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending == ".png" || ending == ".dds";
}

Decoded Decode(const std::vector<std::filesystem::path>& folders) {
    Decoded decoded;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // A folder that cannot be opened gives an empty range and is skipped.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (!entry.is_regular_file(error) || !IsTextureName(entry.path())) continue;
            const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(entry.path());
            if (!bytes) continue;
            DecodedTexture texture;
            // The content decides the format, not the ending. A file that neither decoder accepts
            // still gets an entry, with both parts empty.
            texture.png = DecodePng(*bytes);
            if (!texture.png) texture.dds = DecodeDds(*bytes);
            decoded.emplace(Key(entry.path()), std::move(texture));
        }
    }
    return decoded;
}

}  // namespace

void PrefetchTextures(const std::vector<std::filesystem::path>& folders) {
    if (g_prefetch.valid() || g_decoded) return;
    g_prefetch = std::async(std::launch::async, Decode, folders);
}

std::optional<DecodedTexture> TakePrefetchedTexture(const std::filesystem::path& path) {
    // get() leaves the future invalid, so only the first take waits.
    if (g_prefetch.valid()) g_decoded = g_prefetch.get();
    if (!g_decoded) return std::nullopt;
    const auto found = g_decoded->find(Key(path));
    if (found == g_decoded->end()) return std::nullopt;
    // Extracting removes the entry, so a second take of the same file finds nothing.
    return std::move(g_decoded->extract(found).mapped());
}

void EndTexturePrefetch() {
    if (g_prefetch.valid()) g_prefetch.get();
    g_decoded.reset();
}

}  // namespace platform
