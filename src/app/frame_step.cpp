#include "app/frame_step.h"

#include <cmath>
#include <iterator>

#include "animation/animation_system.h"
#include "app/device_resources.h"
#include "app/horizon.h"
#include "app/panel_dialog.h"
#include "app/screenshot.h"
#include "flight/flight_controller.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"

namespace {

struct FrameClock {
    bool started = false;
    double lastTime = 0;
    float accumulator = 0;
};

FrameClock g_frameClock;
int g_nResetCountdown = 2;
platform::Quaternion g_qHorizon{0, 0, 0, 0};  // the ball's attitude, turned towards the car's

struct LightSetting {
    platform::Vector3 direction;
    platform::ColorValue diffuse;
    platform::Vector3 position;
};

constexpr LightSetting LIGHTS[4] = {
    {{1.0f, 0.5f, 1.0f}, {0.35f, 0.2f, 0.9f, 0}, {0, 0, 0}},
    {{0.5f, -1.0f, 0.5f}, {1.25f, 1.25f, 1.25f, 0}, {0, 10, 0}},
    {{-1.0f, -0.5f, 1.0f}, {0.2f, 0.05f, 0.9f, 0}, {0, 1, 1}},
    {{0.0f, 0.7f, 1.0f}, {0.35f, 0.15f, 0.05f, 0}, {0, 1, 1}},
};
static_assert(std::size(LIGHTS) <= platform::MAX_LIGHTS);

void SetLights(platform::Device& device) {
    for (int i = 0; i < 4; ++i) {
        platform::Light light;
        light.type = platform::LightType::Directional;
        light.diffuse = LIGHTS[i].diffuse;
        light.position = LIGHTS[i].position;
        light.direction = platform::SafeNormalize(LIGHTS[i].direction);
        light.range = 5000.0f;
        // Only an index past MAX_LIGHTS fails, which the assertion above rules out.
        platform::IgnoreResult(device.SetLight(i, light));
        platform::IgnoreResult(device.LightEnable(i, true));
    }
}

// The compass: the car's heading in the ground plane, in turns.
void UpdateHeading() {
    if (!g_pCarModel || !g_pCarModel->m_pRoot) return;
    const platform::Matrix& R = g_pCarModel->m_pRoot->TransformationMatrix;
    const platform::Vector3 F = platform::SafeNormalize(R.m[2][0], 0, R.m[2][2]);
    g_fHeading = float(std::acos(F.z) / (2 * platform::PI));
    if (!(F.x > 0)) g_fHeading = -g_fHeading;
}

void AgeClickState() {
    if (g_nClickState != 1) return;
    g_fClickTimer += g_fElapsed;
    if (g_fClickTimer > 0.4f) g_nClickState = 0;
}

// Opens a scene on the popup's render target and clears it to white.
bool BeginPass(platform::Device& device, OverlaySurfaces& surfaces) {
    if (!surfaces.renderToSurface || !surfaces.surface) return false;
    if (Failed(surfaces.renderToSurface->BeginScene(*surfaces.surface))) return false;
    if (Succeeded(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0))) return true;
    platform::IgnoreResult(surfaces.renderToSurface->EndScene());  // the scene opened above
    return false;
}

// Ends the scene and copies the picture for the popup; false when the popup's picture
// is still the previous one.
bool EndPass(platform::Device& device, OverlaySurfaces& surfaces) {
    return Succeeded(surfaces.renderToSurface->EndScene()) &&
           Succeeded(device.GetRenderTargetData(*surfaces.surface, *surfaces.systemSurface));
}

// Sets what every drawn frame of a pass shares and draws the model.
void DrawPass(platform::Device& device, const models::CModel& model, const platform::Matrix& view,
              const platform::Matrix& projection) {
    const models::DrawView drawView = models::MakeDrawView(view, projection);
    if (g_pDefaultEffect) {
        const platform::Matrix& M = model.m_pRoot->TransformationMatrix;
        // An effect file that does not declare one of these has no use for its value.
        platform::IgnoreResult(g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1}));
        platform::IgnoreResult(
            g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(view).value_or(platform::Matrix{})));
        platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldView", M * g_mView));
        platform::IgnoreResult(g_pDefaultEffect->SetMatrix("g_mWorldViewProjection", M * drawView.viewProjection));
    }
    models::DrawModel(model, device, drawView);
}

void DrawCar(platform::Device& device) {
    if (!g_pCarModel->m_pRoot) return;
    DrawPass(device, *g_pCarModel, g_mView, g_mCarProjection);
}

// The attitude ball under the panel's controls, seen from its own fixed camera.
void DrawHorizon(platform::Device& device) {
    if (!g_pHorizonModel || !g_pHorizonModel->m_pRoot || !g_pCarModel->m_pRoot) return;
    models::ModelFrame& root = *g_pHorizonModel->m_pRoot;
    UpdateHorizon(g_qHorizon, root.TransformationMatrix, g_pCarModel->m_pRoot->TransformationMatrix, g_fElapsed);
    root.TransformationMatrix.m[3][0] = 0;
    root.TransformationMatrix.m[3][1] = -5;
    root.TransformationMatrix.m[3][2] = 20;
    models::UpdateCombinedMatrices(&root, &g_mWorld);
    // An effect file without the light's colour has no use for it.
    if (g_pDefaultEffect) platform::IgnoreResult(g_pDefaultEffect->SetVector("g_vLightColor", {100, 5, 5, 5}));
    const platform::Matrix view = platform::MatrixLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
    const platform::Matrix projection = platform::MatrixPerspectiveLH(1.5f, 1.0f, g_fNearPlane, g_fFarPlane);
    device.SetTransform(platform::TransformKind::View, view);
    device.SetTransform(platform::TransformKind::Projection, projection);
    DrawPass(device, *g_pHorizonModel, view, projection);
}

}  // namespace

bool BeginFrame() {
    const double now = platform::framework::GetTime();
    if (!g_frameClock.started) {
        g_frameClock.started = true;
        g_frameClock.lastTime = now;
    }
    g_frameClock.accumulator += float(now - g_frameClock.lastTime);
    g_frameClock.lastTime = now;
    g_fTime = float(now);
    if (g_frameClock.accumulator < 1.0f / g_fFrameRate) return false;

    g_frameClock.accumulator = 0;
    g_fElapsed = float(platform::framework::GetElapsedTime());
    if (g_fElapsed > 0.1f) g_fElapsed = 0.1f;
    AgeClickState();
    return true;
}

double SecondsUntilNextFrame() {
    const double left = 1.0 / g_fFrameRate - g_frameClock.accumulator;
    return left > 0 ? left : 0;
}

void ResetFrameClock() { g_frameClock = FrameClock{}; }

FrameInput SampleFrameInput() { return {platform::GetCursorPosition(), g_fTime}; }

void FrameStep() {
    if (!BeginFrame()) return;
    UpdateFrame(g_fElapsed, SampleFrameInput());
    RenderFrame();
    if (g_pPanelWindow) platform::InvalidateWindow(*g_pPanelWindow);
    if (g_pCarWindow) platform::InvalidateWindow(*g_pCarWindow);
}

void UpdateFrame(float dt, const FrameInput& input) {
    if (!g_pCarModel) return;
    UpdateHeading();
    if (g_pSoundEffects) g_pSoundEffects->Update(dt, g_bSoundButtonChecked != 0);
    switch (g_nAppMode) {
    case MODE_IDLE:
        FadeIn();
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        UpdateCarAndCamera(dt, input);
        if (g_pFlightController) g_pFlightController->Reset();
        break;
    case MODE_FLIGHT:
        FadeIn();
        g_bAutoSpin = 0;
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        if (g_pFlightController) g_pFlightController->Update(dt, input);
        UpdateCarAndCamera(dt, input);
        break;
    case MODE_EDIT:
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePreview(dt);
        UpdateCarAndCamera(dt, input);
        break;
    case MODE_REVIEW:
        DragPanel(input);
        if (g_pAnimationSystem) g_pAnimationSystem->UpdatePartMotions(dt, input);
        UpdateCarAndCamera(dt, input);
        break;
    default: break;
    }
    PlaceWindows();
}

void RenderFrame() {
    platform::Device* device = platform::framework::GetDevice();
    if (!device) return;
    if (g_bResetTrackball) {
        if (--g_nResetCountdown > 0) return;
        g_bResetTrackball = 0;
        g_nResetCountdown = 2;
    }

    if (!BeginPass(*device, g_carSurfaces)) return;
    SetLights(*device);
    if (!g_pCarModel) {
        platform::IgnoreResult(g_carSurfaces.renderToSurface->EndScene());  // the scene BeginPass opened
        return;
    }
    DrawCar(*device);
    // Without a new picture the screenshot waits for the next frame's.
    if (EndPass(*device, g_carSurfaces) && g_bScreenshot) {
        Screenshot(*g_carSurfaces.systemSurface);
        g_bScreenshot = 0;
    }

    if (!BeginPass(*device, g_panelSurfaces)) return;
    if (g_bShowPanel) {
        DrawHorizon(*device);
        if (widgets::CDialog* dialog = SelectedDialog()) dialog->OnRender(g_fElapsed, PanelDialogContext());
    }
    // A failed copy leaves the panel its last picture until the next frame.
    EndPass(*device, g_panelSurfaces);
}
