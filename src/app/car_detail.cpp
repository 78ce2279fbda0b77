/*
 * Picks the mesh drawn for the car in a pass. CarModelToDraw measures the car's rest sphere on
 * screen, derives a level from that radius and the level chosen last, then loads the level if need
 * be and gives it the car's pose. One shared record holds the sphere, the last choice and the
 * loaded levels of a single car, so a call with another or a reloaded car drops them and starts
 * afresh.
 */
#include "app/car_detail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "models/model_pose.h"
#include "platform/places.h"

namespace {

using platform::Matrix;
using platform::Vector3;

struct Sphere {
    Vector3 centre;  // in the car root's space
    float radius = 0;
};

// The levels of one car, loaded as they are first needed.
struct CarLevels {
    const models::CModel* car = nullptr;
    const models::ModelFrame* root = nullptr;  // the car's root when they were made: a reloaded car has another
    Sphere bounds;
    int chosen = 0;
    std::array<std::unique_ptr<models::CModel>, CAR_LEVEL_COUNT> levels;
    std::array<bool, CAR_LEVEL_COUNT> tried{};
};

CarLevels g_carLevels;

// The sphere round the box of every vertex of the car at rest, in its root's space.
Sphere RestBounds(const models::CModel& car) {
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    std::vector<std::pair<const models::ModelFrame*, Matrix>> pending{{car.m_pRoot, platform::MatrixIdentity()}};
    while (!pending.empty()) {
        auto [frame, parent] = pending.back();
        pending.pop_back();
        // The root's own matrix is left out because the sphere is kept in its space;
        // CarRadiusOnScreen applies the root's placement later.
        const Matrix placement = frame == car.m_pRoot ? platform::MatrixIdentity() : frame->RestMatrix * parent;
        for (const models::ModelMeshContainer* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
            for (const models::MeshVertex& v : c->MeshData.vertices) {
                const Vector3 p = platform::TransformCoord(v.position, placement);
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        if (frame->pFrameFirstChild) pending.emplace_back(frame->pFrameFirstChild, placement);
        // A sibling hangs from the same parent, so it gets the parent's matrix and not this
        // frame's.
        if (frame->pFrameSibling) pending.emplace_back(frame->pFrameSibling, parent);
    }
    // Without a vertex the box is still inside out, and the sphere has radius 0.
    if (lo.x > hi.x) return {};
    return {(lo + hi) * 0.5f, platform::Length(hi - lo) * 0.5f};
}

CarLevels& LevelsOf(const models::CModel& car) {
    if (g_carLevels.car != &car || g_carLevels.root != car.m_pRoot) {
        ReleaseCarLevels();
        g_carLevels.car = &car;
        g_carLevels.root = car.m_pRoot;
        g_carLevels.bounds = RestBounds(car);
    }
    return g_carLevels;
}

// Level k + 1 of the car, loaded at its first use; null when it cannot be had.
models::CModel* Level(CarLevels& levels, int k) {
    if (!levels.tried[k]) {
        levels.tried[k] = true;
        auto level = std::make_unique<models::CModel>(models::CModel::LevelOfDetail{});
        if (Succeeded(level->Load(platform::FindDataFile(CAR_LEVEL_FILES[k]))) &&
            models::HasSameFrames(*levels.car, *level))
            levels.levels[k] = std::move(level);
    }
    return levels.levels[k].get();
}

float LargestScale(const Matrix& m) {
    float largest = 0;
    for (int r = 0; r < 3; ++r) largest = std::max(largest, platform::Length(Vector3{m.m[r][0], m.m[r][1], m.m[r][2]}));
    return largest;
}

}  // namespace

int ChooseCarLevel(int current, float radiusPixels) {
    int coarsest = 0, stickiest = 0;
    for (float threshold : CAR_LEVEL_RADII) {
        coarsest += radiusPixels < threshold;
        stickiest += radiusPixels < threshold * CAR_LEVEL_HYSTERESIS;
    }
    // With radii 115 and 55 and a factor of 1.1, a radius of 120 allows levels 0 to 1, so either
    // one stays; 100 forces level 1 and 130 the full car. A factor below 1 could put clamp's lower
    // bound above its upper one.
    return std::clamp(current, coarsest, stickiest);
}

float CarRadiusOnScreen(const models::CModel& car, const Matrix& view, const Matrix& projection, int height) {
    const CarLevels& levels = LevelsOf(car);
    const Matrix& toWorld = car.m_pRoot->CombinedMatrix;
    const Vector3 centre = platform::TransformCoord(platform::TransformCoord(levels.bounds.centre, toWorld), view);
    const float radius = levels.bounds.radius * LargestScale(toWorld) * LargestScale(view);
    // Negated so that a NaN depth also ends here; infinity is below no threshold, which gives the
    // full car.
    if (!(centre.z > radius)) return std::numeric_limits<float>::infinity();
    // Radius 2 at depth 10, with a projection factor of 2 and a height of 600, gives 2 * 2 * 300 /
    // 10 = 120 pixels.
    return radius * std::fabs(projection.m[1][1]) * 0.5f * float(height) / centre.z;
}

const models::CModel& CarModelToDraw(const models::CModel& car, const Matrix& view, const Matrix& projection,
                                     int height) {
    if (!car.m_pRoot) return car;
    CarLevels& levels = LevelsOf(car);
    levels.chosen = ChooseCarLevel(levels.chosen, CarRadiusOnScreen(car, view, projection, height));
    for (int k = levels.chosen - 1; k >= 0; --k)
        if (models::CModel* level = Level(levels, k)) {
            // Copied at each call, since the level otherwise keeps the pose of the last pass that
            // drew it.
            models::CopyPose(car, *level);
            return *level;
        }
    return car;
}

void ReleaseCarLevels() { g_carLevels = CarLevels{}; }
