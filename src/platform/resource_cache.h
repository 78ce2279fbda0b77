// One shared object per file and set of creation parameters, as the device layer
// hands out textures and effects: two materials naming the same file share it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

namespace platform {

// The same file reached through different spellings ("a/../b.png", a symbolic link,
// a relative path) gives the same key. Files that do not exist yet still get one.
inline std::string CanonicalPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) canonical = std::filesystem::absolute(path, error).lexically_normal();
    return canonical.string();
}

// Params must be ordered (std::tuple, or a struct with a defaulted operator<=>).
// The cache keeps its own reference to every object until Clear, like the
// framework's cache that lives as long as the device.
template <class T, class Params = std::tuple<>>
class CResourceCache {
public:
    // create(canonical path, params) -> std::shared_ptr<T>; it runs only for a key not
    // seen yet. A null result is handed back and not remembered, so a later request
    // for a file that has appeared since then tries again.
    template <class Create>
    std::shared_ptr<T> Get(const std::filesystem::path& file, const Params& params, Create&& create) {
        Key key{CanonicalPath(file), params};
        auto found = m_entries.find(key);
        if (found != m_entries.end()) return found->second;
        std::shared_ptr<T> object = std::forward<Create>(create)(std::filesystem::path(key.first), params);
        if (object) m_entries.emplace(std::move(key), object);
        return object;
    }

    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }

private:
    using Key = std::pair<std::string, Params>;
    std::map<Key, std::shared_ptr<T>> m_entries;
};

}  // namespace platform
