#include "flight/overlay.h"

#include <algorithm>
#include <cmath>

#include "flight/idle_car.h"
#include "models/model.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/desktop.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

namespace {

using platform::Vector3;

// The eye distance for a car-scale factor k, on this screen's width: nearer by the car's
// pixel scale, so that the scene is that many times larger in device pixels.
float EyeDistance(float k) { return k / (128.0f / (g_nScreenWidth * 0.5f)) / g_fCarPixelScale; }

// How far above a monitor's foot the ground shows, in device pixels.
float FootMargin() { return 28.5f * g_fCarPixelScale; }

bool g_bCameraStarted = false;  // the first UpdateCarAndCamera has run

// Just above the primary monitor's foot.
bool InWindow(float y) {
    const float foot = float(g_nScreenTop + g_nScreenHeight) - FootMargin();
    return foot - 1.5f * g_fCarPixelScale < y && y < foot + 1.5f * g_fCarPixelScale;
}

// Looks at height t; true when the world origin then sits just above the bottom edge.
bool LookAtHeight(float t) {
    g_mView = platform::MatrixLookAtLH(g_vEye, {0, t, 0}, {0, 1, 0});
    return InWindow(ProjectToScreen({0, 0, 0}).y);
}

float KeptSide(int side) { return float(std::min(side, std::max(64, side / 4))); }

// The car popup's corner: centred on the car, clamped to the screen.
platform::Vector2 CarWindowCorner() {
    return ClampToScreen(g_vCarScreen.x - g_nCarWindowWidth * 0.5f, g_vCarScreen.y - g_nCarWindowHeight * 0.5f,
                         g_nCarWindowWidth, g_nCarWindowHeight);
}

}  // namespace

void InitScreenMetrics() {
    SetMonitors(platform::ReadMonitors());
    // The panel starts where it always did, measured from the primary monitor's corner.
    g_fPanelX += float(g_nScreenLeft);
    g_fPanelY += float(g_nScreenTop);
}

void SetMonitors(const Monitors& monitors) {
    g_monitors = monitors;
    const platform::PixelRect& primary = monitors.front().bounds;
    g_nScreenLeft = primary.left;
    g_nScreenTop = primary.top;
    const int width = primary.Width(), height = primary.Height();
    g_nScreenWidth = width;
    g_nScreenHeight = height;
    g_fAspect = float(width) / float(height);
    // The car starts on the primary, and the panel with it.
    const float scale = monitors.front().scale;
    g_vEye = {0, 0, g_vEye.z * 0.25f / (128.0f / (width * 0.5f)) * g_fCarPixelScale / scale};
    g_fCarPixelScale = g_fPanelPixelScale = scale;
    g_nCarWindowWidth = g_nCarWindowHeight = DeviceSide(384, scale);
    g_fCarHalfExtent = float(g_nCarWindowWidth) / float(width);
}

void SetScreenMetrics(int width, int height) {
    const platform::PixelRect whole{0, 0, width, height};
    SetMonitors({{whole, whole, 1.0f, true}});
}

bool ChangeMonitors(const Monitors& monitors) {
    if (monitors.empty() || monitors == g_monitors) return false;
    g_monitors = monitors;
    const platform::PixelRect& primary = monitors.front().bounds;
    const int width = primary.Width(), height = primary.Height();
    g_nScreenLeft = primary.left;
    g_nScreenTop = primary.top;
    if (width != g_nScreenWidth || height != g_nScreenHeight) {
        g_vEye = {0, 0, g_vEye.z * float(width) / float(g_nScreenWidth)};
        g_nScreenWidth = width;
        g_nScreenHeight = height;
        g_fAspect = float(width) / float(height);
        g_fCarHalfExtent = float(g_nCarWindowWidth) / float(width);
    }
    AimCamera();
    g_vCarPosition = KeepOnScreen(g_vCarPosition);
    g_vCarTarget = KeepOnScreen(g_vCarTarget);
    const platform::Vector2 panel = ClampToScreen(g_fPanelX, g_fPanelY, PanelDeviceWidth(), PanelDeviceHeight());
    g_fPanelX = panel.x;
    g_fPanelY = panel.y;
    return true;
}

void AimCamera() {
    // The steps that suit the usual screens: level, then up by 0.1 while below 40.
    float t = 0;
    do {
        if (LookAtHeight(t)) return;
        t += 0.1f;
    } while (t < 40);
    // A screen wider than about 2:1 wants the camera to look down, a tall one further up
    // than those steps go: the angle is found by halving, between 75 degrees down and up.
    const float target = float(g_nScreenTop + g_nScreenHeight) - FootMargin();
    float low = -1.3f, high = 1.3f;
    for (int i = 0; i < 40; ++i) {
        const float angle = 0.5f * (low + high);
        if (LookAtHeight(-g_vEye.z * std::tan(angle))) return;
        (ProjectToScreen({0, 0, 0}).y < target ? low : high) = angle;
    }
}

Vector3 KeepOnScreen(Vector3 point) {
    const Vector3 screen = ProjectToScreen(point);
    const platform::Vector2 shown = NearestShownPoint(g_monitors, screen.x, screen.y);
    return shown.x == screen.x && shown.y == screen.y ? point : ScreenPointAtDepth(shown.x, shown.y, point.z);
}

Vector3 KeepOutOfDeadAreas(Vector3 point) {
    const Vector3 screen = ProjectToScreen(point);
    return InDeadArea(g_monitors, screen.x, screen.y) ? KeepOnScreen(point) : point;
}

platform::Vector2 ClampToScreen(float x, float y, int width, int height) {
    return KeepRectOnMonitors(g_monitors, x, y, width, height, KeptSide(width), KeptSide(height));
}

const platform::MonitorInfo& MonitorUnderCar(Vector3 point) {
    const Vector3 screen = ProjectToScreen(point);
    return MonitorUnder(g_monitors, screen.x, screen.y);
}

float GroundLift(const platform::MonitorInfo& monitor) {
    if (monitor.primary) return 0;
    const float x = float(g_nScreenLeft) + g_nScreenWidth * 0.5f;
    const float foot = ScreenPointAtDepth(x, float(monitor.bounds.bottom) - FootMargin(), 0).y;
    const float primaryFoot = ScreenPointAtDepth(x, float(g_nScreenTop + g_nScreenHeight) - FootMargin(), 0).y;
    return foot - primaryFoot;
}

Vector3 PadOf(const platform::MonitorInfo& monitor, Vector3 pad) {
    if (monitor.primary) return pad;
    // Along a line of the world's x the projected x moves evenly, as the camera turns only
    // up or down: two points give the x whose projection is the monitor's middle.
    const float middle = 0.5f * float(monitor.bounds.left + monitor.bounds.right);
    const float y = pad.y + GroundLift(monitor);
    const float x0 = ProjectToScreen({0, y, pad.z}).x, x1 = ProjectToScreen({1, y, pad.z}).x;
    return {x1 != x0 ? (middle - x0) / (x1 - x0) : 0.0f, y, pad.z};
}

Vector3 ScreenPointAtDepth(float x, float y, float z) {
    // The ray from the eye through the point at the near plane, in view space, met with the plane.
    const float half = g_nScreenWidth * 0.5f;
    const Vector3 view{(x - g_nScreenLeft - half) / half, -(y - g_nScreenTop - half) / half, g_fNearPlane};
    const platform::Matrix toWorld = platform::MatrixInverse(g_mView).value_or(platform::MatrixIdentity());
    const Vector3 direction = platform::TransformNormal(view, toWorld);
    if (std::fabs(direction.z) < 1e-6f) return {g_vEye.x, g_vEye.y, z};
    const float s = (z - g_vEye.z) / direction.z;
    return {g_vEye.x + direction.x * s, g_vEye.y + direction.y * s, z};
}

void SetCarScale(int option) {
    g_bSmallerCar = option == CAR_SCALE_SMALLER;
    g_nCarWindowWidth = g_nCarWindowHeight = DeviceSide(384, g_fCarPixelScale);
    const float eyeZ = EyeDistance(option == CAR_SCALE_LARGER ? -25.0f : -37.5f);
    const float ratio = eyeZ / g_vEye.z;
    g_vCarPosition.x *= ratio;
    g_vCarPosition.y *= ratio;
    g_vCarTarget.x *= ratio;
    g_vCarTarget.y *= ratio;
    g_vEye = {0, 0, eyeZ};
    g_fCarHalfExtent = float(g_nCarWindowWidth) / float(g_nScreenWidth);
    AimCamera();
}

void SetCarPixelScale(float scale) {
    if (scale == g_fCarPixelScale) return;
    // The car and its idle target keep their points on the screen, so that the car grows
    // or shrinks where it is and stays over the monitor whose scale it took.
    const Vector3 car = ProjectToScreen(g_vCarPosition), target = ProjectToScreen(g_vCarTarget);
    g_vEye.z *= g_fCarPixelScale / scale;
    g_fCarPixelScale = scale;
    g_nCarWindowWidth = g_nCarWindowHeight = DeviceSide(384, scale);
    g_fCarHalfExtent = float(g_nCarWindowWidth) / float(g_nScreenWidth);
    AimCamera();
    g_vCarPosition = ScreenPointAtDepth(car.x, car.y, g_vCarPosition.z);
    g_vCarTarget = ScreenPointAtDepth(target.x, target.y, g_vCarTarget.z);
}

void UpdateCarAndCamera(float dt, const FrameInput& input) {
    models::ModelFrame* root = g_pCarModel ? g_pCarModel->m_pRoot : nullptr;
    if (!g_bCameraStarted) {
        g_bCameraStarted = true;
        ResetIdleRotations();
        if (root) models::UpdateCombinedMatrices(root, &g_mWorld);
    }
    TrackballDragUpdate(input);
    if (g_nAppMode == MODE_FLIGHT) g_vCarPosition = KeepOutOfDeadAreas(g_vCarPosition);
    const Vector3 centre = ProjectToScreen(g_vCarPosition);
    SetCarPixelScale(PixelScaleAt(g_monitors, centre.x, centre.y));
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
    // The patch under the popup, which is the car's own unless the popup met the screen's edge.
    const platform::Vector2 corner = CarWindowCorner();
    const float half = g_nScreenWidth * 0.5f;
    const float cx = (corner.x + g_nCarWindowWidth * 0.5f - g_nScreenLeft - half) / half;
    const float cy = -(corner.y + g_nCarWindowHeight * 0.5f - g_nScreenTop - half) / half;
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
    const platform::Vector2 corner = CarWindowCorner();
    g_fCarWindowX = corner.x;
    g_fCarWindowY = corner.y;
    g_fPanelPixelScale =
        PixelScaleAt(g_monitors, g_fPanelX + PanelDeviceWidth() * 0.5f, g_fPanelY + PanelDeviceHeight() * 0.5f);
    const platform::Vector2 panel = ClampToScreen(g_fPanelX, g_fPanelY, PanelDeviceWidth(), PanelDeviceHeight());
    g_fPanelX = panel.x;
    g_fPanelY = panel.y;
    if (g_pCarWindow)
        platform::PlaceWindow(*g_pCarWindow, platform::ZOrder::Top, int(g_fCarWindowX), int(g_fCarWindowY),
                              g_nCarWindowWidth, g_nCarWindowHeight);
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow, PanelZOrder(),
                              int(g_fPanelX), int(g_fPanelY), PanelDeviceWidth(), PanelDeviceHeight());
}

void DragPanel(const FrameInput& input) {
    if (!g_bPanelDrag) return;
    // From the press, not from the cursor of the last frame, which may be far from where
    // the press came (a press that arrives with the pointer's jump to it).
    // The press point is in the panel's logical pixels.
    const platform::Vector2 panel = ClampToScreen(float(input.cursor.x) - float(g_nPanelDragX) * g_fPanelPixelScale,
                                                  float(input.cursor.y) - float(g_nPanelDragY) * g_fPanelPixelScale,
                                                  PanelDeviceWidth(), PanelDeviceHeight());
    g_fPanelX = panel.x;
    g_fPanelY = panel.y;
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow, platform::ZOrder::Top, int(g_fPanelX), int(g_fPanelY),
                              PanelDeviceWidth(), PanelDeviceHeight());
}

void ResetOverlay() { g_bCameraStarted = false; }
