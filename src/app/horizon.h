// The panel's artificial horizon: an attitude ball that follows the car's lean.
#pragma once

#include <optional>

#include "platform/maths.h"
#include "platform/pixel_rect.h"

// The ball's rotation for a car with local matrix car (rows: right, up, forward); none
// when the car's attitude gives no horizon (nose or wing straight down or up).
std::optional<platform::Quaternion> HorizonTarget(const platform::Matrix& car);

// Turns the ball towards the car's attitude: a slerp of factor 10 dt per frame. The state
// starts as the zero quaternion and becomes the target's direction in the first frame.
void UpdateHorizon(platform::Quaternion& state, platform::Matrix& horizonRoot, const platform::Matrix& car,
                   float elapsed);

// Whether the ball's picture at attitude now would look as the one drawn at attitude
// drawn (the 3 × 3 rotations of the matrices), the ball lying in the rectangle shown:
// no point of it, its rim included, moves by a quarter of a pixel. Read as the gauges'
// needles are, so that a ball easing into its attitude is not drawn again every frame.
bool BallShowsSame(const platform::Matrix& drawn, const platform::Matrix& now, const platform::PixelRect& shown);
