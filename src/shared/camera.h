// Written by the overlay camera in flight/ (screen metrics, eye, view, the car popup's
// projection and the popups' places) and by start-up (the world matrix).
//
// The scene is projected as if it filled the primary monitor, and goes on past its edges
// over the other monitors; the car popup is moved to the car's projected position and
// shows, through an off-centre projection, exactly the patch of that picture around the car.
#pragma once

#include "platform/maths.h"

// The primary monitor: its corner on the screen and its size.
inline int g_nScreenLeft = 0;
inline int g_nScreenTop = 0;
inline int g_nScreenWidth = 1024;
inline int g_nScreenHeight = 768;
inline float g_fAspect = 1024.0f / 768.0f;
inline float g_fNearPlane = 3.0f;
inline float g_fFarPlane = 9999.0f;
inline platform::Vector3 g_vEye{0.0f, 0.0f, -100.0f};  // z rescaled to the screen width
inline platform::Matrix g_mView;
inline platform::Matrix g_mWorld;
inline platform::Matrix g_mCarProjection;  // the car popup's patch of the full-screen view
inline int g_nCarWindowWidth = 384;
inline int g_nCarWindowHeight = 384;
inline int g_nPanelWidth = 384;
inline int g_nPanelHeight = 256;
inline float g_fCarHalfExtent = 384.0f / 1024.0f;  // half the car's patch, in device units
inline platform::Vector3 g_vCarScreen{};           // the car's projected position in screen pixels
inline float g_fCarWindowX = 0.0f;
inline float g_fCarWindowY = 0.0f;
inline float g_fPanelX = 50.0f;
inline float g_fPanelY = 50.0f;
inline int g_bSmallerCar = 0;  // the panel's car-size choice, as SetCarScale last made it
// Device pixels per logical pixel on the monitor under the car's centre and under the
// panel's: the popups keep their layout in logical pixels (the car's 384, the panel's
// g_nPanelWidth by g_nPanelHeight) and are that many times larger on the screen.
inline float g_fCarPixelScale = 1.0f;
inline float g_fPanelPixelScale = 1.0f;

// A side of logical pixels in device pixels at the scale.
int DeviceSide(int logical, float scale);
// The panel popup's size on the screen.
int PanelDeviceWidth();
int PanelDeviceHeight();

// Everything above back to its value at start-up.
void ResetCamera();

// A world point in screen pixels: x right, y down from the screen's top-left corner, the
// primary monitor's corner at (g_nScreenLeft, g_nScreenTop).
platform::Vector3 ProjectToScreen(platform::Vector3 point);
