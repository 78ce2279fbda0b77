// Start-up cost of the picture readers on texture-sized files.
#include "platform/image.h"

#include <benchmark/benchmark.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed starting state makes every run time the same picture. The sum is cut to a byte, so
// ramps wider than 256 pixels wrap round.
platform::Image Noise(int size) {
    platform::Image image{size, size, {}};
    std::uint32_t state = 12345;
    for (int i = 0; i < size * size * 4; ++i) {
        state = state * 1664525 + 1013904223;
        // Smooth ramps with a little noise compress like painted textures do.
        image.rgba.push_back(static_cast<std::uint8_t>((i / 4 % size) + (state >> 29)));
    }
    return image;
}

Bytes Dxt5(int size) {
    Bytes file = *platform::EncodeDds({platform::Image{size, size, Bytes(std::size_t(size) * size * 4)}});
    // Only the 128-byte header of the blank picture is kept. The next lines switch its pixel
    // format from masks to a four-character code.
    file.resize(128);
    file[80] = 0x4;
    file[84] = 'D', file[85] = 'X', file[86] = 'T', file[87] = '5';
    // DXT5 packs a 4 × 4 block into 16 bytes, one byte per pixel, so this count fits when size is
    // a multiple of 4.
    for (int i = 0; i < size * size; ++i) file.push_back(static_cast<std::uint8_t>(i * 31));
    return file;
}

void BM_DecodePng(benchmark::State& state) {
    Bytes file = *platform::EncodePng(Noise(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(platform::DecodePng(file));
}
BENCHMARK(BM_DecodePng)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_DecodeDxt5(benchmark::State& state) {
    Bytes file = Dxt5(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::DecodeDds(file));
}
BENCHMARK(BM_DecodeDxt5)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodeCube(benchmark::State& state) {
    platform::CubeImage cube;
    // Each face gets one level, so size 256 means 6 · 256 · 256 · 4 = 1572864 bytes of pixels per
    // decode.
    for (auto& face : cube.faces) face = {Noise(static_cast<int>(state.range(0)))};
    Bytes file = *platform::EncodeCubeDds(cube);
    for (auto _ : state) benchmark::DoNotOptimize(platform::DecodeDds(file));
}
BENCHMARK(BM_DecodeCube)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
