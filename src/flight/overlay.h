// The virtual full-screen camera and the placement of the two popups on the desktop.
//
// The scene is projected as if it filled the primary screen; the car popup is moved to the
// car's projected position and shows, through an off-centre projection, exactly the patch
// of that full-screen picture around the car.
#pragma once

#include "platform/maths.h"
#include "platform/window.h"
#include "widgets/widget_state.h"  // g_bPanelDrag: the panel follows the cursor

inline int g_nScreenWidth = 1024;
inline int g_nScreenHeight = 768;
inline float g_fAspect = 1024.0f / 768.0f;
inline float g_fNearPlane = 3.0f;
inline float g_fFarPlane = 9999.0f;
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

constexpr int CAR_SCALE_LARGER = 774;
constexpr int CAR_SCALE_SMALLER = 775;

// Reads the primary screen's size and scales the eye distance to its width.
void InitScreenMetrics();
void SetScreenMetrics(int width, int height);
// A world point in pixels of the virtual screen: x right, y down from the top-left corner.
platform::Vector3 ProjectToScreen(platform::Vector3 point);
// Aims the camera so that the world origin shows just above the bottom of the screen.
void AimCamera();
void SetCarScale(int option);
// The idle or flying car's frame matrices, the view and the car popup's projection.
void UpdateCarAndCamera();
// Centres the car popup on the car and keeps the panel where the user put it; the panel
// drops out of the topmost band while the car is near it, so the car shows above it.
void PlaceWindows();
// The panel's place in the stacking order for the current window positions.
platform::ZOrder PanelZOrder();
// Moves the panel with the cursor while its background is dragged.
void DragPanel();
