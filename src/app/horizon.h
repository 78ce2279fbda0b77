// The panel's artificial horizon: an attitude ball that follows the car's lean.
#pragma once

#include <optional>

#include "platform/maths.h"

// The ball's rotation for a car with local matrix car (rows: right, up, forward); none
// when the car's attitude gives no horizon (nose or wing straight down or up).
std::optional<platform::Quaternion> HorizonTarget(const platform::Matrix& car);

// Turns the ball towards the car's attitude: a slerp of factor 10 dt per frame. The state
// starts as the zero quaternion and becomes the target's direction in the first frame.
void UpdateHorizon(platform::Quaternion& state, platform::Matrix& horizonRoot, const platform::Matrix& car,
                   float elapsed);
