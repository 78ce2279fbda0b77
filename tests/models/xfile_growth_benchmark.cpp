// Loading time of generated files at 1, 2 and 4 times a base size for each shape
// that once grew faster than the file, with the time per megabyte, so that growth
// shows at a glance: a linear loader keeps time_per_MB flat across the three sizes.
// Then a binary file of 100,000 animation keys against the Open Asset Import Library.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include "growth_files.h"
#include "models/model.h"

namespace {

using namespace models::testing;

constexpr std::size_t BASE_BYTES = 512 * 1024;
constexpr std::size_t BYTES_PER_KEY = 34;  // a key's integer list of two and its float list

void LoadBytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    models::CHierarchyAllocator allocator;
    for (auto _ : state) {
        models::ModelFrame* root = nullptr;
        std::unique_ptr<models::AnimationController> animations;
        if (models::LoadMeshHierarchyFromXInMemory(bytes, allocator, &root, &animations) != platform::Result::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(root);
        models::FrameDestroy(root, allocator);
    }
    double megabytes = double(bytes.size()) / (1024 * 1024);
    state.counters["MB"] = megabytes;
    // Megabytes per second, inverted: printed as seconds per megabyte ("4.2ms").
    state.counters["time_per_MB"] =
        benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Growth(benchmark::State& state, std::vector<std::uint8_t> (*make)(std::size_t), std::size_t unitBytes) {
    LoadBytes(state, make(BASE_BYTES * std::size_t(state.range(0)) / unitBytes));
}

constexpr std::size_t KEYS = 100000;

void KeysOurs(benchmark::State& state) { LoadBytes(state, AnimationKeysFile(KEYS)); }

// As in xfile_benchmark: a plain import, and one with the post-steps that give
// indexed left-handed meshes as ours are.
void KeysOracle(benchmark::State& state, unsigned flags) {
    std::vector<std::uint8_t> bytes = AnimationKeysFile(KEYS);
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), flags, "x");
        if (!scene || scene->mNumAnimations != 1) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(scene);
    }
}

BENCHMARK_CAPTURE(Growth, binary_lists, BinaryListsFile, 1)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Growth, animation_keys, AnimationKeysFile, BYTES_PER_KEY)
    ->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Growth, normal_splits, NormalSplitsFile, 1)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Growth, repeated_skin_vertices, RepeatedSkinVerticesFile, 1)
    ->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(KeysOurs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeysOracle, plain, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeysOracle, indexed,
                  unsigned(aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices))
    ->Unit(benchmark::kMillisecond);

}  // namespace
