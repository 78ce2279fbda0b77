// Written by the flight controller and the idle car (position, speed, altitude, engine) and
// the frame step (heading); read by the camera, the part motions, the sound and the gauges.
#pragma once

#include "platform/maths.h"

inline platform::Vector3 g_vCarPosition{0.0f, 20.0f, 3.0f};
inline float g_fCarSpeed = 0.0f;
inline float g_fAltitude = 0.0f;
inline int g_bEngineOn = 0;
inline float g_fHeading = 0.0f;  // the car's compass heading in turns, -0.5 to 0.5

// Everything above back to its value at start-up.
void ResetCarState();
