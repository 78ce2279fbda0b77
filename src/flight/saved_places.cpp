/*
 * Turns the parked car's world position and the panel's corner into screen pixels and back. The
 * car goes through the camera, so restoring it searches for the world point that projects to the
 * wanted pixel, while the panel's corner is stored directly.
 */
#include "flight/saved_places.h"

#include <cmath>

#include "flight/idle_car.h"
#include "shared/camera.h"
#include "shared/car_state.h"

namespace {

bool OnScreen(float x, float y) { return x >= 0 && y >= 0 && x < g_nScreenWidth && y < g_nScreenHeight; }

}  // namespace

platform::Point ParkedCarPlace() {
    const platform::Vector3 screen = ProjectToScreen(g_vCarTarget);
    return {int(std::lround(screen.x)), int(std::lround(screen.y))};
}

bool RestoreParkedCarPlace(platform::Point centre) {
    if (!OnScreen(float(centre.x), float(centre.y))) return false;
    // Moved in the plane of its depth as the middle button moves it; the camera's slight
    // tilt makes that a few steps rather than one.
    platform::Vector3 place = g_vCarTarget;
    const float half = g_nScreenWidth * 0.5f;
    for (int step = 0; step < 8; ++step) {
        const platform::Vector3 screen = ProjectToScreen(place);
        // World units per pixel at the car's depth. With the car 100 beyond the eye, a near plane
        // of 1 and a screen 2000 wide, a pixel is 100 / 1 / 1000 = 0.1 units.
        const float scale = (place.z - g_vEye.z) / g_fNearPlane / half;
        place.x += (float(centre.x) - screen.x) * scale;
        place.y -= (float(centre.y) - screen.y) * scale;
    }
    const platform::Vector3 screen = ProjectToScreen(place);
    if (!std::isfinite(place.x) || !std::isfinite(place.y) || std::fabs(screen.x - centre.x) > 1.0f ||
        std::fabs(screen.y - centre.y) > 1.0f)
        return false;
    g_vCarTarget = g_vCarPosition = place;
    return true;
}

bool RestorePanelPlace(platform::Point corner) {
    // The last pixel is tested, hence the -1: a panel 200 wide on a 1920 screen fits up to x =
    // 1720.
    if (!OnScreen(float(corner.x), float(corner.y)) ||
        !OnScreen(float(corner.x + PanelDeviceWidth() - 1), float(corner.y + PanelDeviceHeight() - 1)))
        return false;
    g_fPanelX = float(corner.x);
    g_fPanelY = float(corner.y);
    return true;
}
