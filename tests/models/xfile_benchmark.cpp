// Loading time of our .x loader against the Open Asset Import Library on the same
// files. Ours parses, builds the indexed 32-byte-vertex meshes with their attribute
// tables and adjacency, and frees the hierarchy; the library is timed with a plain
// import and with the post-steps that give it indexed meshes too.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "models/model.h"

namespace {

std::string SampleFile(const char* name) {
    return (std::filesystem::path(ZEPHRA_SOURCE_DIR) / name).string();
}

void Ours(benchmark::State& state, const char* file) {
    std::string path = SampleFile(file);
    models::CHierarchyAllocator allocator;
    for (auto _ : state) {
        models::ModelFrame* root = nullptr;
        std::unique_ptr<models::AnimationController> animations;
        if (models::LoadMeshHierarchyFromX(path, allocator, &root, &animations) != platform::Result::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(root);
        models::FrameDestroy(root, allocator);
    }
}

void Oracle(benchmark::State& state, const char* file, unsigned flags) {
    std::string path = SampleFile(file);
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, flags);
        if (!scene) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(scene);
    }
}

constexpr unsigned INDEXED = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices;
constexpr const char* LARGE = "tests/models/data/BCN_Epileptic.X";
constexpr const char* BINARY = "tests/models/data/fromtruespace_bin32.x";
constexpr const char* CAR = "assets/zephra_6.X";

BENCHMARK_CAPTURE(Ours, large_text, LARGE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, large_text_plain, LARGE, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, large_text_indexed, LARGE, INDEXED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, binary, BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, binary_plain, BINARY, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, binary_indexed, BINARY, INDEXED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, car, CAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, car_plain, CAR, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, car_indexed, CAR, INDEXED)->Unit(benchmark::kMillisecond);

}  // namespace
