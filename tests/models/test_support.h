// Shared pieces of the model tests: the sample files, temporary folders and an
// allocator that keeps count of what the loader creates and frees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "models/model.h"

namespace models::testing {

inline std::filesystem::path DataFile(const std::string& name) {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests/models/data" / name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() / ("zephra-models-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Write(const std::string& name, std::string_view text) const {
        std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path m_path;
};

// Counts live frames and containers so a test can see that a load, failed or
// not, leaves nothing behind once the hierarchy is destroyed.
class CountingAllocator final : public IAllocateHierarchy {
public:
    platform::Result CreateFrame(const std::string& name, ModelFrame** out) override {
        ++m_nFrames;
        return m_inner.CreateFrame(name, out);
    }
    platform::Result CreateMeshContainer(const std::string& name, const Mesh& mesh,
                                         std::span<const FileMaterial> materials,
                                         std::span<const EffectInstance> effects,
                                         std::span<const std::uint32_t> adjacency,
                                         std::shared_ptr<const SkinInfo> skin,
                                         ModelMeshContainer** out) override {
        platform::Result r = m_inner.CreateMeshContainer(name, mesh, materials, effects, adjacency, skin, out);
        if (*out) ++m_nContainers;
        return r;
    }
    platform::Result DestroyFrame(ModelFrame* frame) override {
        --m_nFrames;
        return m_inner.DestroyFrame(frame);
    }
    platform::Result DestroyMeshContainer(ModelMeshContainer* container) override {
        --m_nContainers;
        return m_inner.DestroyMeshContainer(container);
    }

    int LiveFrames() const { return m_nFrames; }
    int LiveContainers() const { return m_nContainers; }
    CHierarchyAllocator m_inner;

private:
    int m_nFrames = 0;
    int m_nContainers = 0;
};

}  // namespace models::testing
