// Loading time of generated animation files of both kinds into the editor's real lists,
// at 1, 2 and 4 times a base number of poses, with the time per thousand poses, so that
// growth shows at a glance: a linear load keeps time_per_1k_poses flat across the sizes.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "animation/animation_files.h"
#include "animation/editor.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace {

constexpr int BASE_POSES = 5000;
constexpr int POSES_PER_ANIMATION = 16;

// A library of the given size: named poses with every angle set, and one animation for
// every sixteen poses, its slots showing them.
std::unique_ptr<CAnimationSystem> MakeLibrary(int poses) {
    auto system = std::make_unique<CAnimationSystem>();
    for (int i = 0; i < poses; ++i) {
        auto pose = CAnimationSystem::NewPose();
        pose->m_nId = i;
        const std::wstring name = L"POSE_" + std::to_wstring(i);
        std::copy(name.begin(), name.end(), pose->m_szName);
        for (int a = 0; a < ANGLE_COUNT; ++a) pose->m_afAngles[a] = float((i + a) % 600) * 0.01f - 3.0f;
        system->AddPose(std::move(pose));
    }
    for (int i = 0; i < poses / POSES_PER_ANIMATION; ++i) {
        auto animation = std::make_unique<CAnimation>();
        animation->m_nId = i + 1;
        const std::wstring name = L"ANIMATION_" + std::to_wstring(i);
        std::copy(name.begin(), name.end(), animation->m_szName);
        for (int k = 0; k < SLOT_COUNT; ++k) {
            CPose* pose = system->m_Poses[std::size_t(i * POSES_PER_ANIMATION + k)].get();
            animation->m_aSlots[std::size_t(k)] = {pose->m_nId, pose, float(k) * 0.5f};
        }
        system->AddAnimation(std::move(animation));
    }
    return system;
}

void Load(benchmark::State& state, bool markup) {
    const int poses = BASE_POSES * int(state.range(0));
    const std::unique_ptr<CAnimationSystem> source = MakeLibrary(poses);
    const std::string bytes = markup ? MarkupText(*source) : PackedBytes(*source);

    widgets::CWidgetResources resources;
    widgets::CDialog poseDialog, animationDialog;
    poseDialog.Init(&resources);
    animationDialog.Init(&resources);
    CreateEditorControls(poseDialog, animationDialog);
    g_pAnimationSystem = std::make_unique<CAnimationSystem>();
    g_pAnimationSystem->SetEditor(&g_AnimationEditor);
    const std::span packed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        const LoadResult result =
            markup ? ReadMarkupText(*g_pAnimationSystem, bytes) : ReadPackedBytes(*g_pAnimationSystem, packed);
        if (result != LoadResult::Loaded || g_pAnimationSystem->m_Poses.size() != std::size_t(poses)) {
            state.SkipWithError("load failed");
            break;
        }
    }
    g_pAnimationSystem.reset();
    g_AnimationEditor = CAnimationEditor{};
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
    // Thousands of poses per second, inverted: printed as seconds per thousand poses.
    state.counters["time_per_1k_poses"] =
        benchmark::Counter(poses / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(Load, markup, true)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, packed, false)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
