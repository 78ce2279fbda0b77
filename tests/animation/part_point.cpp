// Prints a point of the screen where a double click hits a part of the parked car, for
// the end-to-end tests: the car at its start position and modelled attitude, seen by the
// virtual camera of a screen of the given size. The point and the points 2 pixels round
// it all hit the part; of those, the one nearest the middle of where the part is hit.
// Usage: part_point WIDTH HEIGHT wing|left-door|right-door
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"

namespace {

bool Hits(models::CModel& car, platform::Point point, const std::set<int>& part) {
    platform::Vector3 direction;
    float distance = 0;
    return part.count(models::PickAt(car, point, &direction, &distance)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::set<int> part;
    if (std::strcmp(argv[3], "wing") == 0) part = {35, 52, 68, 84, 11, 12, 9, 10};
    if (std::strcmp(argv[3], "left-door") == 0) part = {3, 101};
    if (std::strcmp(argv[3], "right-door") == 0) part = {4, 100};
    if (part.empty()) return 2;
    SetScreenMetrics(std::atoi(argv[1]), std::atoi(argv[2]));
    AimCamera();
    g_pCarModel = std::make_unique<models::CModel>();
    if (Failed(g_pCarModel->Load("zephra_6.X"))) return 1;
    models::CModel& car = *g_pCarModel;
    UpdateCarAndCamera(0.0f, FrameInput{});
    const int cx = int(g_vCarScreen.x), cy = int(g_vCarScreen.y);
    std::vector<platform::Point> inside;
    for (int y = cy - 150; y <= cy + 150; y += 2)
        for (int x = cx - 192; x <= cx + 192; x += 2) {
            if (Hits(car, {x, y}, part) && Hits(car, {x + 2, y}, part) && Hits(car, {x - 2, y}, part) &&
                Hits(car, {x, y + 2}, part) && Hits(car, {x, y - 2}, part)) {
                inside.push_back({x, y});
            }
        }
    if (inside.empty()) return 1;
    double mx = 0, my = 0;
    for (const platform::Point& p : inside) mx += p.x, my += p.y;
    mx /= double(inside.size());
    my /= double(inside.size());
    const platform::Point* middle = &inside.front();
    for (const platform::Point& p : inside)
        if (std::hypot(p.x - mx, p.y - my) < std::hypot(middle->x - mx, middle->y - my)) middle = &p;
    std::printf("%d %d\n", middle->x, middle->y);
    return 0;
}
