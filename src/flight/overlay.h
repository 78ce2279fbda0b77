// The virtual full-screen camera and the placement of the two popups on the desktop.
#pragma once

#include "platform/maths.h"

inline int g_nScreenWidth = 1024;
inline int g_nScreenHeight = 768;
inline float g_fAspect = 1024.0f / 768.0f;
inline float g_fNearPlane = 3.0f;
inline float g_fFarPlane = 9999.0f;
inline platform::Matrix g_mView;
inline platform::Matrix g_mWorld;
inline int g_nCarWindowWidth = 384;
inline int g_nCarWindowHeight = 384;
inline int g_nPanelWidth = 384;
inline int g_nPanelHeight = 256;
inline platform::Vector3 g_vCarScreen{};  // the car's projected position in screen pixels
inline float g_fCarWindowX = 0.0f;
inline float g_fCarWindowY = 0.0f;
inline float g_fPanelX = 50.0f;
inline float g_fPanelY = 50.0f;

// Centres the car popup on the car and keeps the panel where the user put it; the panel
// drops out of the topmost band while the car is near it, so the car shows above it.
void PlaceWindows();
