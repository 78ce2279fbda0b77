// The virtual full-screen camera and the placement of the two popups on the desktop; the
// camera's values live in shared/camera.h.
#pragma once

#include "platform/maths.h"
#include "platform/monitors.h"
#include "platform/window.h"
#include "shared/desktop.h"
#include "shared/frame_input.h"

constexpr int CAR_SCALE_LARGER = 774;
constexpr int CAR_SCALE_SMALLER = 775;

// Reads the monitors, then as SetMonitors; the panel's start is measured from the
// primary's corner.
void InitScreenMetrics();
// Takes the monitors (the primary first) and the primary's corner and size, and scales the
// eye distance to its width.
void SetMonitors(const Monitors& monitors);
// One monitor of the size at the screen's corner, as SetMonitors.
void SetScreenMetrics(int width, int height);
// Takes the monitors as they are after a change while the toy runs: the eye keeps its
// scale to the primary's width, the camera is aimed again, and the car, its idle target
// and the panel stay where they are if that is still shown, else come onto the nearest
// monitor. False when nothing changed.
bool ChangeMonitors(const Monitors& monitors);
// Aims the camera so that the world origin shows just above the bottom of the screen, on
// a screen of any shape: where looking level or up by the usual steps does not put it
// there (a screen wider than about 2:1, or a tall one), the look's angle is searched.
void AimCamera();
// The corner nearest (x, y) at which a popup of the size keeps a good part of itself on
// a monitor: a quarter of each side and at least 64 pixels (all of a shorter side).
platform::Vector2 ClampToScreen(float x, float y, int width, int height);
// The point itself while it projects onto a monitor; else the point at its depth that
// projects onto the nearest monitor's nearest edge.
platform::Vector3 KeepOnScreen(platform::Vector3 point);
// The point itself unless it projects into a dead area of the desktop; then as KeepOnScreen.
platform::Vector3 KeepOutOfDeadAreas(platform::Vector3 point);
// The monitor the world point projects over (MonitorUnder).
const platform::MonitorInfo& MonitorUnderCar(platform::Vector3 point);
// How much higher the ground lies over the monitor than over the primary, in world units:
// each monitor's ground shows just above its own foot, as the primary's does.
float GroundLift(const platform::MonitorInfo& monitor);
// The pad on the monitor: the primary's is the pad itself; another's lies at its middle,
// on its ground, at the pad's depth.
platform::Vector3 PadOf(const platform::MonitorInfo& monitor, platform::Vector3 pad);
// The world point at depth z that projects to the screen point (x, y).
platform::Vector3 ScreenPointAtDepth(float x, float y, float z);
void SetCarScale(int option);
// Draws the car at the pixel scale: its popup and the scene that many times larger in
// device pixels, the car and its idle target kept at their points on the screen.
void SetCarPixelScale(float scale);
// The idle or flying car's frame matrices, the view and the car popup's projection; the
// first call after ResetOverlay forgets the idle car's rotations.
void UpdateCarAndCamera(float dt, const FrameInput& input);
// Centres the car popup on the car and keeps the panel where the user put it, both
// clamped to the screen (the car's picture follows its popup); the panel drops out of the
// topmost band while the car is near it, so the car shows above it.
void PlaceWindows();
// The panel's place in the stacking order for the current window positions.
platform::ZOrder PanelZOrder();
// Moves the panel with the cursor while its background is dragged, keeping the point the
// press landed on under the cursor and a good part of the panel on the screen.
void DragPanel(const FrameInput& input);
// Back to the state before the first frame: the next UpdateCarAndCamera starts afresh.
void ResetOverlay();
