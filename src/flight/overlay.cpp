#include "flight/overlay.h"

#include <cmath>

#include "flight/idle_car.h"
#include "models/model.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

namespace {

using platform::Vector3;

// The eye distance for a car-scale factor k, on this screen's width.
float EyeDistance(float k) { return k / (128.0f / (g_nScreenWidth * 0.5f)); }

bool g_bCameraStarted = false;  // the first UpdateCarAndCamera has run
platform::Point g_lastCursor{0, 0};

}  // namespace

void InitScreenMetrics() {
    const platform::Point size = platform::GetScreenSize();
    SetScreenMetrics(size.x, size.y);
}

void SetScreenMetrics(int width, int height) {
    g_nScreenWidth = width;
    g_nScreenHeight = height;
    g_fAspect = float(width) / float(height);
    g_vEye = {0, 0, g_vEye.z * 0.25f / (128.0f / (width * 0.5f))};
    g_fCarHalfExtent = float(g_nCarWindowWidth) / float(width);
}

void AimCamera() {
    float t = 0;
    do {
        g_mView = platform::MatrixLookAtLH(g_vEye, {0, t, 0}, {0, 1, 0});
        t += 0.1f;
        const Vector3 origin = ProjectToScreen({0, 0, 0});
        if (g_nScreenHeight - 30 < origin.y && origin.y < g_nScreenHeight - 27) return;
    } while (t < 40);
}

void SetCarScale(int option) {
    g_bSmallerCar = option == CAR_SCALE_SMALLER;
    g_nCarWindowWidth = g_nCarWindowHeight = 384;
    const float eyeZ = EyeDistance(option == CAR_SCALE_LARGER ? -25.0f : -37.5f);
    const float ratio = eyeZ / g_vEye.z;
    g_vCarPosition.x *= ratio;
    g_vCarPosition.y *= ratio;
    g_vCarTarget.x *= ratio;
    g_vCarTarget.y *= ratio;
    g_vEye = {0, 0, eyeZ};
    g_fCarHalfExtent = 384.0f / g_nScreenWidth;
    AimCamera();
}

void UpdateCarAndCamera(float dt, const FrameInput& input) {
    models::ModelFrame* root = g_pCarModel ? g_pCarModel->m_pRoot : nullptr;
    if (!g_bCameraStarted) {
        g_bCameraStarted = true;
        ResetIdleRotations();
        if (root) models::UpdateCombinedMatrices(root, &g_mWorld);
    }
    TrackballDragUpdate(input);
    if (root) {
        platform::Matrix& local = root->TransformationMatrix;
        if (g_nAppMode == MODE_IDLE) UpdateIdleCar(local, dt, input);
        local.m[3][0] = g_vCarPosition.x;
        local.m[3][1] = g_vCarPosition.y;
        local.m[3][2] = g_vCarPosition.z;
        models::UpdateCombinedMatrices(root, &g_mWorld);
    }
    platform::Device* device = platform::framework::GetDevice();
    if (device) device->SetTransform(platform::TransformKind::View, g_mView);

    g_vCarScreen = ProjectToScreen(g_vCarPosition);
    const float half = g_nScreenWidth * 0.5f;
    const float cx = (g_vCarScreen.x - half) / half;
    const float cy = -(g_vCarScreen.y - half) / half;
    const float s = g_fCarHalfExtent;
    g_mCarProjection = platform::MatrixPerspectiveOffCenterLH(cx - s, cx + s, cy - s, cy + s, g_fNearPlane, g_fFarPlane);
    if (device) device->SetTransform(platform::TransformKind::Projection, g_mCarProjection);
}

platform::ZOrder PanelZOrder() {
    const bool carNearPanel =
        std::fabs(g_fCarWindowX - g_fPanelX) < 512 && std::fabs(g_fCarWindowY - g_fPanelY) < 512;
    return carNearPanel ? platform::ZOrder::NotTopmost : platform::ZOrder::Topmost;
}

void PlaceWindows() {
    g_fCarWindowX = g_vCarScreen.x - g_nCarWindowWidth * 0.5f;
    g_fCarWindowY = g_vCarScreen.y - g_nCarWindowHeight * 0.5f;
    if (g_pCarWindow)
        platform::PlaceWindow(*g_pCarWindow, platform::ZOrder::Top, int(g_fCarWindowX), int(g_fCarWindowY),
                              g_nCarWindowWidth, g_nCarWindowHeight);
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow, PanelZOrder(),
                              int(g_fPanelX), int(g_fPanelY), g_nPanelWidth, g_nPanelHeight);
}

void DragPanel(const FrameInput& input) {
    const platform::Point cursor = input.cursor;
    if (g_bPanelDrag) {
        g_fPanelX += float(cursor.x - g_lastCursor.x);
        g_fPanelY += float(cursor.y - g_lastCursor.y);
        if (g_pPanelWindow)
            platform::PlaceWindow(*g_pPanelWindow, platform::ZOrder::Top, int(g_fPanelX), int(g_fPanelY),
                                  g_nPanelWidth, g_nPanelHeight);
    }
    g_lastCursor = cursor;
}

void ResetOverlay() {
    g_bCameraStarted = false;
    g_lastCursor = {0, 0};
}
