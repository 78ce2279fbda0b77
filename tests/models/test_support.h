// Shared pieces of the model tests: the sample files, a writer of binary files,
// temporary folders and an allocator that keeps count of what the loader creates
// and frees.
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

// Resolves against the source tree compiled in as ZEPHRA_SOURCE_DIR, so the tests find their
// samples from whatever working directory they run in.
inline std::filesystem::path DataFile(const std::string& name) {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests/models/data" / name;
}

// Binary mode keeps line endings and control bytes as they are on disk. A file that cannot be
// opened gives an empty vector rather than an error.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Writes binary-form tokens, so that tests can make files the sample set lacks.
class BinaryWriter {
public:
    // floatSize goes in unchecked right after the 12 characters before it, so it must be exactly
    // four characters, such as "0032", to complete the 16-byte header.
    explicit BinaryWriter(const char* floatSize) {
        Append("xof 0303bin ");
        Append(floatSize);
    }
    // Name("Mesh") appends ten bytes on a little-endian machine: 01 00, then 04 00 00 00, then the
    // four letters with no terminator.
    BinaryWriter& Name(std::string_view name) { return Word(1).Dword(std::uint32_t(name.size())).Append(name); }
    // Unlike a name, a string is closed by one more word after its characters.
    BinaryWriter& String(std::string_view text) { return Word(2).Dword(std::uint32_t(text.size())).Append(text).Word(20); }
    BinaryWriter& Integers(const std::vector<std::uint32_t>& values) {
        Word(6).Dword(std::uint32_t(values.size()));
        for (std::uint32_t v : values) Dword(v);
        return *this;
    }
    // Floats and Doubles write the same token number, and the token does not say how wide its
    // elements are. Only the header does, so use this one with "0032" and Doubles with "0064".
    BinaryWriter& Floats(const std::vector<float>& values) {
        Word(7).Dword(std::uint32_t(values.size()));
        for (float v : values) Raw(&v, 4);
        return *this;
    }
    BinaryWriter& Doubles(const std::vector<double>& values) {
        Word(7).Dword(std::uint32_t(values.size()));
        for (double v : values) Raw(&v, 8);
        return *this;
    }
    BinaryWriter& Open() { return Word(10); }
    BinaryWriter& Close() { return Word(11); }
    BinaryWriter& Word(std::uint16_t w) { return Raw(&w, 2); }
    BinaryWriter& Dword(std::uint32_t d) { return Raw(&d, 4); }
    std::vector<std::uint8_t> bytes;

private:
    BinaryWriter& Append(std::string_view s) { return Raw(s.data(), s.size()); }
    // Every append ends here. Values are copied in the machine's own byte order, so the output is
    // little-endian only on a little-endian host.
    BinaryWriter& Raw(const void* p, std::size_t n) {
        auto b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        // The random suffix keeps test programs that run at the same time out of each other's
        // folders.
        m_path = std::filesystem::temp_directory_path() / ("zephra-models-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Write(const std::string& name, std::string_view text) const {
        std::filesystem::path file = m_path / name;
        // Lets name contain subfolders, as in "textures/a.png".
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path.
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
        // Counts by the pointer and not by the result, so a container handed out along with a
        // failure code is still expected to be destroyed.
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

    // Creates minus destroys: above zero means something is still alive, below zero means more
    // destroys than creates.
    int LiveFrames() const { return m_nFrames; }
    int LiveContainers() const { return m_nContainers; }
    CHierarchyAllocator m_inner;

private:
    int m_nFrames = 0;
    int m_nContainers = 0;
};

}  // namespace models::testing
