// One frame's render passes on the real device, and the painting of both popups.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/car_detail.h"
#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/turntable_cache.h"
#include "app/window_procedures.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

namespace {

namespace framework = platform::framework;

bool StartToy() {
    static bool started = [] {
        framework::SetDeviceCallbacks(OnDeviceCreated, OnDeviceReset, nullptr, OnDeviceDestroyed, nullptr);
        if (Failed(framework::Init(false, false, false, false))) return false;
        if (Failed(framework::CreateDevice(0, true, 200, 200, IsDeviceAcceptable, ModifyDeviceSettings, nullptr)))
            return false;
        if (Failed(CreateOverlaySurfaces(*framework::GetDevice()))) return false;
        platform::WindowClass panel{"Kivo", PanelWindowProcedure};
        platform::WindowClass car{"Tarsel", CarWindowProcedure, false, false};
        g_pPanelWindow = platform::CreatePopupWindow(panel, "Kivo", 187, 50, 384, 384);
        g_pCarWindow = platform::CreatePopupWindow(car, "Tarsel", 187, 50, 384, 384);
        if (!g_pPanelWindow || !g_pCarWindow) return false;
        g_pCarModel = std::make_unique<models::CModel>();
        g_pHorizonModel = std::make_unique<models::CModel>();
        if (Failed(g_pCarModel->Load(ZEPHRA_STAGE_DIR "/zephra_6.X")) ||
            Failed(g_pHorizonModel->Load(ZEPHRA_STAGE_DIR "/horizon.X")))
            return false;
        AimCamera();
        UpdateCarAndCamera(0.0f, SampleFrameInput());
        PlaceWindows();
        return true;
    }();
    return started;
}

void Paint(platform::Window& window, const OverlaySurfaces& set) {
    const platform::Surface& picture = *set.systemSurface;
    platform::PaintWindow(window, picture.Pixels(), picture.Desc().width, picture.Desc().height, picture.Pitch());
}

// Both passes with the car and the horizon drawn, as when both pictures change.
void BM_RenderPasses(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    for (auto _ : state) {
        ResetRenderPasses();
        RenderFrame();
    }
}
BENCHMARK(BM_RenderPasses)->Unit(benchmark::kMicrosecond);

// The car pass alone: with the panel hidden its pass only clears and copies.
void BM_CarPass(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    g_bShowPanel = 0;
    for (auto _ : state) {
        ResetRenderPasses();
        RenderFrame();
    }
    g_bShowPanel = 1;
}
BENCHMARK(BM_CarPass)->Unit(benchmark::kMicrosecond);

// The car's outline softened as where a compositing manager blends the popups, for the
// life of the object.
struct Softened {
    bool on = false;
    explicit Softened(bool wanted) {
        const platform::SurfaceDesc& desc = g_carSurfaces.surface->Desc();
        on = wanted && Succeeded(framework::GetDevice()->CreateOffscreenPlainSurface(
                           desc.width, desc.height, platform::Format::A8R8G8B8, platform::Pool::SystemMemory,
                           g_carSurfaces.unsoftened));
        ResetRenderPasses();
    }
    ~Softened() {
        g_carSurfaces.unsoftened.reset();
        ResetRenderPasses();
    }
};

// A frame of the hovering car: only the four fans turned since the last picture, each
// about its own axis, so the car pass redoes their rectangles; the car's popup is painted.
// As shaped (0) and with the outline softened (1).
void BM_CarPassFansOnly(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    std::vector<std::pair<models::ModelFrame*, platform::Matrix>> fans;
    models::WalkFrames(g_pCarModel->m_pRoot, [&](models::ModelFrame& frame) {
        if (frame.Name == "LB_FAN" || frame.Name == "RB_FAN")
            fans.emplace_back(&frame, platform::MatrixRotationZ(frame.Name[0] == 'L' ? 0.3f : -0.3f));
        if (frame.Name == "LF_FAN" || frame.Name == "RF_FAN") fans.emplace_back(&frame, platform::MatrixRotationY(0.3f));
    });
    if (fans.size() != 4) return state.SkipWithError("the car has not its four fans");
    const Softened softened(state.range(0) == 1);
    if (state.range(0) == 1 && !softened.on) return state.SkipWithError("no system-memory surface");
    g_bShowPanel = 0;
    ResetRenderPasses();
    RenderFrame();
    for (auto _ : state) {
        for (auto& [fan, turn] : fans) fan->TransformationMatrix = turn * fan->TransformationMatrix;
        models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);
        RenderFrame();
        Paint(*g_pCarWindow, g_carSurfaces);
    }
    g_bShowPanel = 1;
}
BENCHMARK(BM_CarPassFansOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The car pass of a small car: at the smaller car size of the settings page (0), or flown
// far away (1); drawn with its coarser level, or with the full mesh when the working
// folder has no level files.
void BM_SmallCarPass(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    const bool far = state.range(0) == 1, withLevel = state.range(1) == 1;
    const std::filesystem::path folder = std::filesystem::current_path();
    const std::filesystem::path noLevels = std::filesystem::temp_directory_path() / "zephra-bench-no-car-levels";
    std::filesystem::create_directories(noLevels);
    if (!withLevel) std::filesystem::current_path(noLevels);
    ReleaseCarLevels();
    const platform::Vector3 start = g_vCarPosition;
    g_nAppMode = MODE_FLIGHT;
    g_bShowPanel = 0;
    if (far) g_vCarPosition.z += 250;
    else SetCarScale(CAR_SCALE_SMALLER);
    UpdateCarAndCamera(0.0f, SampleFrameInput());
    RenderFrame();  // loads the level
    for (auto _ : state) {
        ResetRenderPasses();
        RenderFrame();
    }
    state.SetLabel(&CarModelToDraw(*g_pCarModel, g_mView, g_mCarProjection, g_nCarWindowHeight) == g_pCarModel.get()
                       ? "full mesh"
                       : "coarser level");
    g_vCarPosition = start;
    if (!far) SetCarScale(CAR_SCALE_LARGER);
    g_nAppMode = MODE_IDLE;
    g_bShowPanel = 1;
    UpdateCarAndCamera(0.0f, SampleFrameInput());
    std::filesystem::current_path(folder);
    std::filesystem::remove_all(noLevels);
    ReleaseCarLevels();
}
BENCHMARK(BM_SmallCarPass)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// The car pass as it runs where a compositing manager blends the popups: its outline
// softened into the picture.
void BM_CarPassSoftened(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    const Softened softened(true);
    if (!softened.on) return state.SkipWithError("no system-memory surface");
    g_bShowPanel = 0;
    for (auto _ : state) {
        ResetRenderPasses();
        RenderFrame();
    }
    g_bShowPanel = 1;
}
BENCHMARK(BM_CarPassSoftened)->Unit(benchmark::kMicrosecond);

// The idle frame's update: the turntable, the camera and the window placement.
void BM_IdleUpdate(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    const FrameInput input = SampleFrameInput();
    for (auto _ : state) {
        UpdateCarAndCamera(1.0f / 60, input);
        PlaceWindows();
    }
}
BENCHMARK(BM_IdleUpdate)->Unit(benchmark::kMicrosecond);

// The car's picture changes every frame while it turns: render, reshape and blit both popups.
void BM_RenderAndPaintChangedPictures(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display or device");
    uint32_t shade = 0;
    for (auto _ : state) {
        ResetRenderPasses();
        RenderFrame();
        for (OverlaySurfaces* set : {&g_carSurfaces, &g_panelSurfaces})
            set->systemSurface->Pixels()[0] = 0x00203040u + (++shade & 0xFF);
        Paint(*g_pCarWindow, g_carSurfaces);
        Paint(*g_pPanelWindow, g_panelSurfaces);
    }
}
BENCHMARK(BM_RenderAndPaintChangedPictures)->Unit(benchmark::kMicrosecond);

// A frame in which nothing moved: neither pass is drawn.
void BM_StillFrame(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    RenderFrame();
    for (auto _ : state) RenderFrame();
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMicrosecond);

// The parked car on the turntable: one turn keeps its pictures, the next shows them. Each
// iteration is a turntable step from the second turn, painted; the counter gives the
// memory the kept pictures take.
void BM_TurntableFromKeptPictures(benchmark::State& state) {
    if (!StartToy()) return state.SkipWithError("no display, device or models");
    g_nAppMode = MODE_IDLE;
    g_bAutoSpin = 1;
    g_bFadeIn = 0;
    models::ModelFrame& root = *g_pCarModel->m_pRoot;
    const platform::Matrix start = root.TransformationMatrix;
    int step = 0;
    auto turnOneStep = [&] {
        root.TransformationMatrix = platform::MatrixRotationY(2 * platform::PI * float(++step) / TURNTABLE_STEPS);
        for (int c = 0; c < 3; ++c) root.TransformationMatrix.m[3][c] = start.m[3][c];
        models::UpdateCombinedMatrices(&root, &g_mWorld);
        RenderFrame();
    };
    ResetRenderPasses();
    for (int i = 0; i <= TURNTABLE_STEPS; ++i) turnOneStep();
    for (auto _ : state) {
        turnOneStep();
        Paint(*g_pCarWindow, g_carSurfaces);
    }
    state.counters["kept_KiB"] = double(TurntablePicturesBytes()) / 1024;
    root.TransformationMatrix = start;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    g_bFadeIn = 1;
}
BENCHMARK(BM_TurntableFromKeptPictures)->Unit(benchmark::kMicrosecond);

}  // namespace
