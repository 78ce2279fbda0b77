/*
 * Runs the parked car: its fades, its glide to a target, and its rotation by trackball, inertia or
 * turntable. TrackballMessage starts and ends a drag, TrackballDragUpdate turns the cursor's
 * movement into one frame's rotation, and UpdateIdleCar then applies it to the car's matrix, so
 * the drag update has to come first in a frame. After a drag the last step lives on as fading
 * inertia. The position follows g_vCarTarget, which a middle-button drag keeps equal to the car's
 * own place.
 */
#include "flight/idle_car.h"

#include <algorithm>
#include <cmath>

#include "flight/overlay.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/desktop.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

namespace {

using platform::Matrix;
using platform::Quaternion;
using platform::Vector3;

// Holds the car's fade back until the panel's alpha has passed 1.
bool g_bFadeLatch = false;
bool g_bDragFirst = true;
Vector3 g_vLastDragPoint;
Matrix g_mLastDragRotation;
Quaternion g_qInertia;
bool g_bInertiaLatch = false;
Matrix g_mTurntable;

void UpdateIdlePosition(float dt, platform::Point cursor) {
    if (g_bMiddleDrag) {
        MoveWithCursor(g_bDragFirst, cursor);
        g_bDragFirst = false;
    } else {
        g_vLastDragPoint = g_vCarPosition;
        g_bDragFirst = true;
    }
    // During a drag MoveWithCursor has just set the target to the position, so there is nothing
    // left to glide.
    g_vCarPosition = platform::SmoothApproach(g_vCarPosition, g_vCarTarget, 1.0f, dt);
}

// The turntable feeds its result back in each frame; unit axes keep rounding from building up into
// a change of size.
Matrix RotationWithUnitAxes(Quaternion q) {
    Matrix m = platform::MatrixRotationQuaternion(q);
    for (int row = 0; row < 3; ++row) {
        const Vector3 axis = platform::SafeNormalize(m.m[row][0], m.m[row][1], m.m[row][2]);
        m.m[row][0] = axis.x;
        m.m[row][1] = axis.y;
        m.m[row][2] = axis.z;
    }
    return m;
}

void UpdateIdleRotation(Matrix& R, float dt) {
    if (g_bTrackballDrag) {
        g_bInertiaLatch = false;
        const Matrix M = platform::MatrixRotationQuaternion(g_trackball.now);
        g_mLastDragRotation = M;
        // Multiplied on the right, the step turns the car about fixed axes and not its own, so it
        // follows the hand however the car already lies.
        R = R * M;
        return;
    }
    // Taken once per release. A cursor held still before the release made the last step an
    // identity, so the car then stays put.
    if (!g_bInertiaLatch) {
        g_qInertia = platform::QuaternionRotationMatrix(g_mLastDragRotation);
        g_bInertiaLatch = true;
    }
    if (g_bAutoSpin) {
        // The turntable itself turns at 0.8 radians a second, about 7.9 s a round, and the car
        // closes a share dt of the gap each frame. After a reset or a drag it therefore eases into
        // the spin.
        g_mTurntable = platform::MatrixRotationY(0.8f * dt) * g_mTurntable;
        const Quaternion q = platform::QuaternionSlerp(platform::QuaternionRotationMatrix(R),
                                                       platform::QuaternionRotationMatrix(g_mTurntable), dt);
        R = RotationWithUnitAxes(q);
    } else {
        g_qInertia = platform::QuaternionSlerp(g_qInertia, Quaternion{}, dt);
        R = R * platform::MatrixRotationQuaternion(g_qInertia);
    }
}

}  // namespace

void FadeIn() {
    if (!g_bFadeIn) return;
    // Fades multiply, so an alpha of 0 would never rise; from 1 it takes 31 calls to pass 255.
    if (g_fCarWindowAlpha < 255 && g_bFadeLatch) g_fCarWindowAlpha *= 1.2f;
    if (g_fCarWindowAlpha > 255) {
        g_fCarWindowAlpha = 255;
        g_bFadeIn = 0;
    }
    g_fPanelWindowAlpha *= 1.3f;
    if (g_fPanelWindowAlpha > 1) g_bFadeLatch = true;
    if (g_fPanelWindowAlpha > 255) g_fPanelWindowAlpha = 255;
}

namespace {

bool UnderFullScreenWindow() {
    if (!g_bHideUnderFullScreen || g_nAppMode != MODE_IDLE || !g_fullScreenArea) return false;
    const platform::PixelRect& area = *g_fullScreenArea;
    const platform::MonitorInfo& covered =
        MonitorUnder(g_monitors, 0.5f * float(area.left + area.right), 0.5f * float(area.top + area.bottom));
    return MonitorUnderCar(g_vCarPosition) == covered;
}

bool g_bDimmed = false;  // the car's alpha is lowered for a full-screen window

}  // namespace

void HideUnderFullScreen() {
    if (g_bFadeIn) return;  // the start's fade-in goes first
    if (UnderFullScreenWindow()) {
        g_bDimmed = true;
        if (!g_bCarHidden) g_fCarWindowAlpha /= 1.2f;
        // Stops at 1 and not 0, because the way back multiplies by 1.2. g_bDimmed limits that way
        // back to a car this function has faded.
        if (g_fCarWindowAlpha < 1) {
            g_fCarWindowAlpha = 1;
            g_bCarHidden = 1;
        }
    } else if (g_bDimmed) {
        g_bCarHidden = 0;
        g_fCarWindowAlpha = std::min(255.0f, g_fCarWindowAlpha * 1.2f);
        if (g_fCarWindowAlpha >= 255) g_bDimmed = false;
    }
}

// The result has unit length, which RotationBetweenBallPoints needs; points outside the ball go to
// its rim. On a 1920 by 1080 screen a radius of 0.85 reaches 816 pixels sideways and 459 up or
// down.
Vector3 ScreenToBall(float x, float y) {
    const float r = g_trackball.radius;
    const float a = -(x - g_vCarScreen.x) / (r * g_nScreenWidth * 0.5f);
    const float b = (y - g_vCarScreen.y) / (r * g_nScreenHeight * 0.5f);
    const float lengthSq = a * a + b * b;
    if (lengthSq > 1) {
        const float length = std::sqrt(lengthSq);
        return {a / length, b / length, 0};
    }
    return {a, b, std::sqrt(1 - lengthSq)};
}

// Cross and dot product hold the sine and cosine of the whole angle where a quaternion expects the
// half, so the car turns twice the angle between the points: 10 degrees on the ball give 20.
Quaternion RotationBetweenBallPoints(Vector3 f, Vector3 t) {
    return {f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x, platform::Dot(f, t)};
}

void TrackballMessage(platform::Window& window, const platform::Message& message) {
    using platform::MessageType;
    if (g_bSliderDrag) {
        platform::ReleaseMouse(window);
        g_trackball.dragging = false;
        return;
    }
    switch (message.type) {
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonDoubleClick: {
        g_bTrackballDrag = 1;
        platform::CaptureMouse(window);
        const platform::Point cursor = platform::GetCursorPosition();
        g_trackball.now = Quaternion{};
        g_trackball.dragging = true;
        // Measuring starts at the press, so the car does not jump when grabbed.
        g_trackball.from = ScreenToBall(float(cursor.x), float(cursor.y));
        break;
    }
    case MessageType::LeftButtonUp:
        g_bTrackballDrag = 0;
        platform::ReleaseMouse(window);
        g_trackball.dragging = false;
        break;
    case MessageType::CaptureLost:
        // Ends the drag as a release would: the last step turns on as inertia.
        g_bTrackballDrag = 0;
        g_trackball.dragging = false;
        break;
    case MessageType::MiddleButtonDown:
    case MessageType::MiddleButtonDoubleClick: platform::CaptureMouse(window); break;
    case MessageType::MiddleButtonUp: platform::ReleaseMouse(window); break;
    default: break;
    }
}

void ResetTrackball() {
    g_trackball.now = Quaternion{};
    g_trackball.dragging = false;
    g_trackball.radius = 0.85f;
}

void TrackballDragUpdate(const FrameInput& input) {
    if (!g_bTrackballDrag) return;
    g_bAutoSpin = 0;
    const platform::Point cursor = input.cursor;
    const Vector3 to = ScreenToBall(float(cursor.x), float(cursor.y));
    g_trackball.now = RotationBetweenBallPoints(g_trackball.from, to);
    // Moving the start point on makes each rotation cover one frame only; UpdateIdleRotation adds
    // them up in R.
    g_trackball.from = to;
}

void ResetIdleRotations() {
    g_mLastDragRotation = Matrix{};
    g_qInertia = Quaternion{};
    g_mTurntable = Matrix{};
}

// The window alphas are not set here, and FadeIn only scales them, so they must be above zero for
// the fade to run.
void ResetIdleCar() {
    g_bFadeIn = 1;
    g_bCarHidden = 0;
    g_bDimmed = false;
    g_bAutoSpin = 1;
    g_vCarTarget = {0.0f, 20.0f, 3.0f};
    g_bTrackballDrag = 0;
    g_trackball = Trackball{};
    g_bFadeLatch = false;
    g_bDragFirst = true;
    g_vLastDragPoint = Vector3{};
    g_bInertiaLatch = false;
    ResetIdleRotations();
}

void UpdateIdleCar(Matrix& R, float dt, const FrameInput& input) {
    UpdateIdlePosition(dt, input.cursor);
    UpdateIdleRotation(R, dt);
}

// Projects the cursor onto the plane at the car's depth by similar triangles. With the eye at -100
// and the car at 3, 96 pixels on a 1920-wide screen are 0.1 * 103 / g_fNearPlane units. Only
// differences between frames are used, so a constant offset cancels out.
void MoveWithCursor(bool first, platform::Point cursor) {
    const float half = g_nScreenWidth * 0.5f;
    const float d = g_vCarPosition.z - g_vEye.z;
    const float nx = (cursor.x - half) / half;
    const float ny = -(cursor.y - half) / half;
    const float wx = nx * d / g_fNearPlane;
    const float wy = ny * d / g_fNearPlane;
    if (!first) {
        g_vCarPosition.x += wx - g_vLastDragPoint.x;
        g_vCarPosition.y += wy - g_vLastDragPoint.y;
        // Grabbed near its edge, the car could follow the cursor off the screen: its
        // middle, and so half its popup, stays on it.
        g_vCarPosition = KeepOnScreen(g_vCarPosition);
    }
    g_vLastDragPoint = {wx, wy, g_vCarPosition.z};
    g_vCarTarget = g_vCarPosition;
}
