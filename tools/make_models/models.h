// The product's four models, designed as frame trees in their own spaces.
#pragma once

#include "frames.h"

namespace make_models {

Frame BuildCar();
Frame BuildPath();
Frame BuildLogo();
Frame BuildHorizon();

// Radius of the attitude ball: the panel's 1.5 × 1.0 view at near plane 3 from z −100
// shows 6.4 pixels per unit at the ball's depth (z 20), so this is about 64 pixels.
inline constexpr float HORIZON_RADIUS = 10.0f;

}  // namespace make_models
