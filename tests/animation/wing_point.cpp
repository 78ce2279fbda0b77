// Prints a point of the screen where a double click hits one of the parked car's wings,
// for the end-to-end test: the car at its start position and modelled attitude, seen by
// the virtual camera of a screen of the given size. Usage: wing_point WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>

#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"

namespace {

bool IsWingAt(models::CModel& car, platform::Point point) {
    platform::Vector3 direction;
    float distance = 0;
    const int number = models::PickAt(car, point, &direction, &distance);
    for (int wing : {35, 52, 68, 84, 11, 12, 9, 10})
        if (number == wing) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    SetScreenMetrics(std::atoi(argv[1]), std::atoi(argv[2]));
    AimCamera();
    g_pCarModel = std::make_unique<models::CModel>();
    if (Failed(g_pCarModel->Load("zephra_6.X"))) return 1;
    models::CModel& car = *g_pCarModel;
    UpdateCarAndCamera(0.0f, FrameInput{});
    // Search outwards from the car's centre, so the point lies well inside the wing.
    const int cx = int(g_vCarScreen.x), cy = int(g_vCarScreen.y);
    for (int dx = 0; dx < 192; dx += 2)
        for (int side : {-1, 1})
            for (int dy = -40; dy <= 40; dy += 2) {
                const platform::Point p{cx + side * dx, cy + dy};
                if (IsWingAt(car, p) && IsWingAt(car, {p.x + 2, p.y}) && IsWingAt(car, {p.x - 2, p.y}) &&
                    IsWingAt(car, {p.x, p.y + 2}) && IsWingAt(car, {p.x, p.y - 2})) {
                    std::printf("%d %d\n", p.x, p.y);
                    return 0;
                }
            }
    return 1;
}
