// libFuzzer entry for the picture readers. With ZEPHRA_FUZZ_SEEDS naming a folder, a
// few valid files of every kind are first written there to start the corpus.
#include "platform/image.h"

#include <cstdlib>
#include <string>

namespace {

using platform::Image;

Image Pattern(int width, int height) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 37));
    return image;
}

std::vector<std::uint8_t> Dxt5File() {
    std::optional<std::vector<std::uint8_t>> bytes = platform::EncodeDds({Pattern(8, 8)});
    std::vector<std::uint8_t> file(bytes->begin(), bytes->begin() + 128);
    file[80] = 0x4;  // four-character code instead of RGB masks
    file[84] = 'D', file[85] = 'X', file[86] = 'T', file[87] = '5';
    file.resize(128 + 64, 0x5B);
    return file;
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    platform::SavePng(folder / "rgba.png", Pattern(9, 7));
    platform::SaveDds(folder / "chain.dds", {Pattern(4, 2), Pattern(2, 1), Pattern(1, 1)});
    platform::CubeImage cube;
    for (auto& face : cube.faces) face = {Pattern(2, 2), Pattern(1, 1)};
    platform::SaveCubeDds(folder / "cube.dds", cube);
    platform::WriteFileBytes(folder / "dxt5.dds", Dxt5File());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("ZEPHRA_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    platform::DecodePng(bytes);
    platform::DecodeDds(bytes);
    return 0;
}
