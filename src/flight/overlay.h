// The virtual full-screen camera and the placement of the two popups on the desktop; the
// camera's values live in shared/camera.h.
#pragma once

#include "platform/maths.h"
#include "platform/window.h"
#include "shared/frame_input.h"

constexpr int CAR_SCALE_LARGER = 774;
constexpr int CAR_SCALE_SMALLER = 775;

// Reads the primary screen's size and scales the eye distance to its width.
void InitScreenMetrics();
void SetScreenMetrics(int width, int height);
// Aims the camera so that the world origin shows just above the bottom of the screen.
void AimCamera();
void SetCarScale(int option);
// The idle or flying car's frame matrices, the view and the car popup's projection; the
// first call after ResetOverlay forgets the idle car's rotations.
void UpdateCarAndCamera(float dt, const FrameInput& input);
// Centres the car popup on the car and keeps the panel where the user put it; the panel
// drops out of the topmost band while the car is near it, so the car shows above it.
void PlaceWindows();
// The panel's place in the stacking order for the current window positions.
platform::ZOrder PanelZOrder();
// Moves the panel with the cursor while its background is dragged.
void DragPanel(const FrameInput& input);
// Back to the state before the first frame: the next UpdateCarAndCamera starts afresh and
// the panel drag measures from (0, 0).
void ResetOverlay();
