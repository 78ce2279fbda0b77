// The car drawn with as many faces as its size on screen needs: the full mesh where it is
// large, a coarser level the generator made where it is small. A level only ever shows
// the full car's pose; picking, posing and everything else use the full car.
#pragma once

#include <array>

#include "models/model.h"
#include "platform/maths.h"

inline constexpr int CAR_LEVEL_COUNT = 2;
// Level k + 1 lies in the working folder, as the car does.
inline constexpr std::array<const char*, CAR_LEVEL_COUNT> CAR_LEVEL_FILES = {"zephra_6_lod1.X", "zephra_6_lod2.X"};
// The car's radius on screen, in pixels, below which level k + 1 is drawn. At start-up
// the car's radius is about 160 pixels; the smaller car size makes it two thirds of that.
inline constexpr std::array<float, CAR_LEVEL_COUNT> CAR_LEVEL_RADII = {115, 55};
// A car leaves a level for a finer one only once its radius is this much above the
// level's threshold, so that a car near a threshold does not flicker between levels.
inline constexpr float CAR_LEVEL_HYSTERESIS = 1.1f;

// The level (0 the full car) for a car of that radius on screen, drawn at `current` until now.
int ChooseCarLevel(int current, float radiusPixels);

// The radius in pixels of the sphere round the car at rest, seen through the view and
// projection in a picture `height` pixels high; infinite when the car reaches the eye.
float CarRadiusOnScreen(const models::CModel& car, const platform::Matrix& view, const platform::Matrix& projection,
                        int height);

// What to draw for the car in a pass through this view: the car itself, or its level for
// the car's size on screen posed as the car stands. A level is loaded when first needed;
// one that cannot be loaded or whose frames are not the car's is not tried again, and the
// next finer one is drawn in its place.
const models::CModel& CarModelToDraw(const models::CModel& car, const platform::Matrix& view,
                                     const platform::Matrix& projection, int height);

// Frees the loaded levels; they hold buffers of the device, so they go before it does.
void ReleaseCarLevels();
