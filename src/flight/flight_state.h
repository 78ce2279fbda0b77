// The car's state shared by the flight, the overlay camera, the sound and the gauges.
#pragma once

#include "platform/maths.h"

inline platform::Vector3 g_vCarPosition{0.0f, 20.0f, 3.0f};
inline float g_fCarSpeed = 0.0f;
inline float g_fAltitude = 0.0f;
inline int g_bEngineOn = 0;

// The virtual full-screen camera.
inline platform::Vector3 g_vEye{0.0f, 0.0f, -100.0f};  // z rescaled to the screen width
