// The parked car: the fade-in of both popups, the trackball under the left button with
// its inertia, the turntable, and the middle-button move with the glide to the target.
#pragma once

#include "platform/maths.h"
#include "platform/window.h"
#include "shared/frame_input.h"

inline int g_bFadeIn = 1;
// The car faded out under a full-screen window: its popup shows nothing.
inline int g_bCarHidden = 0;
inline int g_bAutoSpin = 1;  // the turntable runs
inline platform::Vector3 g_vCarTarget{0.0f, 20.0f, 3.0f};
inline int g_bTrackballDrag = 0;

// A virtual sphere centred on the car's screen position and sized by the whole screen.
struct Trackball {
    platform::Vector3 from;
    platform::Quaternion now;  // this frame's rotation only
    bool dragging = false;
    float radius = 0.85f;
};

inline Trackball g_trackball;

void FadeIn();
// The parked car fades out while the active window on its monitor is full screen (when the
// settings ask for it) and fades back in when that ends; g_bCarHidden is set while it is
// gone. A car in flight stays.
void HideUnderFullScreen();

platform::Vector3 ScreenToBall(float x, float y);
// The rotation that turns ball point f towards ball point t.
platform::Quaternion RotationBetweenBallPoints(platform::Vector3 f, platform::Vector3 t);

// Sees every message of the car popup.
void TrackballMessage(platform::Window& window, const platform::Message& message);
void ResetTrackball();
// Every frame, in every mode: the rotation of this frame's drag.
void TrackballDragUpdate(const FrameInput& input);

// Forgets the drag, inertia and turntable rotations, as at the first frame.
void ResetIdleRotations();
// Everything of the parked car back to its value at start-up: the fade-in, the turntable,
// the target, the trackball, the drag and the rotations.
void ResetIdleCar();
// The parked car's position, then its rotation into its local matrix R, dt seconds on.
void UpdateIdleCar(platform::Matrix& R, float dt, const FrameInput& input);
// Moves the car with the cursor in the plane of its depth; no step on the first frame.
void MoveWithCursor(bool first, platform::Point cursor);
