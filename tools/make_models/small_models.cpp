// The attitude ball of the panel, the flight path ribbon and the maker's logo plate.
#include <cmath>

#include "materials.h"
#include "models.h"

namespace make_models {

using namespace platform;

namespace {
constexpr float PI = 3.14159265358979f;
}

Frame BuildHorizon() {
    Frame root;
    root.name = "HORIZON";
    // Sky on +y, ground on −y; the pitch ladder faces −z, towards the panel's eye.
    AddBlob(root.mesh, looks::HORIZON, {0, 0, 0}, {HORIZON_RADIUS, HORIZON_RADIUS, HORIZON_RADIUS}, 2, 36, 18);
    return root;
}

Frame BuildPath() {
    Frame root;
    root.name = "POMLY_PATH";
    // A gently curving ribbon ahead of the car, dashed by its texture's alpha.
    auto centre = [](float v) { return Vector3{2.5f * std::sin(v * PI * 1.5f), 0.6f * std::sin(v * PI), 2 + 28 * v}; };
    auto ribbon = [&](float u, float v) {
        Vector3 c = centre(v);
        return SurfacePoint{c + Vector3{(u - 0.5f) * 0.8f, 0, 0}, {u, v * 12}, {0, 1, 0}};
    };
    AddSurface(root.mesh, looks::PATH, 1, 48, ribbon, {0, -10, 15});
    AddSurfaceInward(root.mesh, looks::PATH, 1, 48, [&](float u, float v) {
        SurfacePoint p = ribbon(u, v);
        p.normal = {0, -1, 0};
        return p;
    }, {0, -10, 15});
    return root;
}

Frame BuildLogo() {
    Frame root;
    root.name = "POMLY_LOGO";
    const float w = 2.0f, h = 0.7f;
    AddSurface(root.mesh, looks::LOGO, 8, 4, [=](float u, float v) {
        return SurfacePoint{{-w + 2 * w * u, h - 2 * h * v, -0.13f}, {u, v}, {0, 0, -1}};
    }, {0, 0, 1});
    AddRoundedBox(root.mesh, looks::LOGO_BACK, {0, 0, 0}, {w + 0.12f, h + 0.12f, 0.12f}, 5, 12, 6);
    return root;
}

}  // namespace make_models
