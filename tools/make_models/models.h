// The product's four models, designed as frame trees in their own spaces.
#pragma once

#include "frames.h"

namespace make_models {

// The car cut as finely as the detail says: every level has the same frames, names,
// placements, materials and texture mapping, only fewer faces.
Frame BuildCar(const Detail& detail);

// The car's coarser levels, which the program draws in its place where it is small on
// screen: some three fifths and somewhat under half of its faces (the many small parts keep
// the least steps their shapes need).
struct CarLevel {
    const char* file;
    Detail detail;
};
inline constexpr CarLevel CAR_LEVELS[] = {{"zephra_6_lod1.X", {0.6f}}, {"zephra_6_lod2.X", {0.35f, true}}};
Frame BuildPath();
Frame BuildLogo();
Frame BuildHorizon();

// Radius of the attitude ball: the panel's 1.5 × 1.0 view at near plane 3 from z −100
// shows 6.4 pixels per unit at the ball's depth (z 20), so this is about 64 pixels.
inline constexpr float HORIZON_RADIUS = 10.0f;

}  // namespace make_models
