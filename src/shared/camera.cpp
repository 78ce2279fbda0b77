/*
 * Sets the shared camera and window globals to their starting values, and derives screen positions
 * and the panel's device size from them. Nothing is cached, so a changed matrix, plane or scale
 * counts from the next call.
 */
#include "shared/camera.h"

#include <cmath>

namespace {

// The virtual screen lies on the primary monitor, W pixels high as well as wide, with a
// depth range of 1 to 1.
platform::Viewport VirtualScreen() {
    return {float(g_nScreenLeft), float(g_nScreenTop), float(g_nScreenWidth), float(g_nScreenWidth), 1.0f, 1.0f};
}

platform::Matrix FullScreenProjection() {
    // The extents are equal on both axes to match the square viewport; changing only one of the
    // two would stretch the picture.
    return platform::MatrixPerspectiveOffCenterLH(-1, 1, -1, 1, g_fNearPlane, g_fFarPlane);
}

}  // namespace

void ResetCamera() {
    g_nScreenLeft = g_nScreenTop = 0;
    g_nScreenWidth = 1024;
    g_nScreenHeight = 768;
    g_fAspect = 1024.0f / 768.0f;
    g_fNearPlane = 3.0f;
    g_fFarPlane = 9999.0f;
    g_vEye = {0.0f, 0.0f, -100.0f};
    g_mView = platform::Matrix{};
    g_mWorld = platform::Matrix{};
    g_mCarProjection = platform::Matrix{};
    g_nCarWindowWidth = 384;
    g_nCarWindowHeight = 384;
    g_nPanelWidth = 384;
    g_nPanelHeight = 256;
    // The car window's share of the screen width, 0.375; the literals repeat sizes set above and
    // must change with them.
    g_fCarHalfExtent = 384.0f / 1024.0f;
    g_vCarScreen = {};
    g_fCarWindowX = 0.0f;
    g_fCarWindowY = 0.0f;
    g_fPanelX = 50.0f;
    g_fPanelY = 50.0f;
    g_bSmallerCar = 0;
    g_fCarPixelScale = g_fPanelPixelScale = 1.0f;
}

// Rounds to the nearest pixel: 256 at scale 1.3 is 332.8 and gives 333, where a bare cast would
// give 332.
int DeviceSide(int logical, float scale) { return int(std::lround(float(logical) * scale)); }

int PanelDeviceWidth() { return DeviceSide(g_nPanelWidth, g_fPanelPixelScale); }

int PanelDeviceHeight() { return DeviceSide(g_nPanelHeight, g_fPanelPixelScale); }

platform::Vector3 ProjectToScreen(platform::Vector3 point) {
    return platform::Vec3Project(point, VirtualScreen(), FullScreenProjection(), g_mView, g_mWorld);
}
