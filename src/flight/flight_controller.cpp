/*
 * Flies the car one frame at a time, turning cursor movement and keys into smoothed inputs and
 * those into orientation, speed and position. Update picks one step by phase, state and speed: the
 * start sequence, taxiing, slow flight below speed 5 or fast flight from 5 up. Slow and fast
 * flight share ContactPointStep, which works out climb, altitude and touchdown. After the start
 * sequence the root matrix gets a rotation alone; the position travels in g_vCarPosition, which
 * UpdateCarAndCamera writes into the matrix. Timers, flags and inputs carry over between frames,
 * so Reset has to come before a new start sequence.
 */
#include "flight/flight_controller.h"

#include <algorithm>
#include <cmath>

#include "animation/animation_system.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/desktop.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"

namespace {

using platform::Matrix;
using platform::Quaternion;
using platform::Vector3;

// GROUND_HEIGHT is the sum of the other two, 2.874 + 0.726 = 3.6. Change one alone and the
// altitude, the landing and the standing height no longer agree.
constexpr float GROUND_HEIGHT = 3.6f;     // the origin's height of a car standing on the ground
constexpr float UNDERSIDE = 2.874f;       // from the origin down the car's up axis
constexpr float CONTACT_HEIGHT = 0.726f;  // where the underside meets the ground
constexpr float UNITS_PER_SPEED = 16.0f;  // world units per second at speed 1
constexpr float FAST_SPEED = 5.0f;
constexpr float TOP_SPEED = 40.0f;
constexpr float SPEED_KEY_STEP = 0.12f;   // per frame

constexpr float ENGINE_START_AT = 2.0f;
constexpr float ENGINE_LOOP_AT = 3.4f;
constexpr float LAMP_AFTER_LOOP = 0.3f;

// Vectors are rows here, so the rows of a rotation are the car's own axes in the world: row 1
// points up and row 2 forward. Row 3 is the translation.
Vector3 Row(const Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void SetTranslation(Matrix& m, Vector3 p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

// The factor is the share of the remaining rotation to take away, so levelling starts fast and
// ends gently. With 3 * dt at 60 frames a second that is a twentieth per frame.
Matrix SlerpToIdentity(const Matrix& m, float factor) {
    const Quaternion q = platform::QuaternionSlerp(platform::QuaternionRotationMatrix(m), Quaternion{}, factor);
    return platform::MatrixRotationQuaternion(q);
}

bool UpKeys() { return g_bKeyUp || g_bKeyUpLeft || g_bKeyUpRight; }
bool DownKeys() { return g_bKeyDown || g_bKeyDownLeft || g_bKeyDownRight; }
bool LeftKeys() { return g_bKeyLeft || g_bKeyUpLeft || g_bKeyDownLeft; }
bool RightKeys() { return g_bKeyRight || g_bKeyUpRight || g_bKeyDownRight; }

// The altitude the gauges show: true height over the ground, stretched above 400 units.
float AltitudeOf(float contactY, float ground) {
    const float y = contactY - ground;
    // A contact point 0.726 above the ground reads 0; one at 500 reads 100 * 1.5 + 400 = 550.
    return y < 400 ? y - CONTACT_HEIGHT : (y - 400) * 1.5f + 400;
}

// The top of the monitor the screen point is over: the top-edge rules measure from it.
float TopOver(Vector3 screen) { return float(MonitorUnder(g_monitors, screen.x, screen.y).bounds.top); }

}  // namespace

void ResetFlightState(platform::Point steeringFrom) {
    g_vPadPos = {0.0f, 3.6f, 3.0f};
    g_bOnScreen = 1;
    g_fLastCursorX = float(steeringFrom.x);
    g_fLastCursorY = float(steeringFrom.y);
    // While this is 0, the next SpeedKeysAndEdgeBrake call takes the car's current place as its
    // previous one, so the zeros below are not mistaken for movement.
    g_bEdgeBrakeSeen = 0;
    g_fLastCarScreenX = 0.0f;
    g_fLastCarZ = 0.0f;
}

CFlightController::CFlightController() { Reset(); }

// The yaw goes back to identity because StartSequence eases the root matrix towards no rotation
// and GroundStep then replaces it with m_mYaw: a leftover yaw would swing the car round in one
// frame.
void CFlightController::Reset() {
    g_nFlightPhase = PHASE_START;
    m_nState = STATE_START;
    g_fCarSpeed = 0.0f;
    m_mYaw = m_mPitch = m_mRoll = platform::MatrixIdentity();
    m_fYawIn = m_fPitchIn = m_fLiftIn = m_fClimbRate = m_fTouchdownRate = 0.0f;
    m_bStartSound = m_bEngineRunning = 0;
    m_fStartTime = m_fLiftoffTime = 0.0f;
}

bool CFlightController::Update(float dt, const FrameInput& input) {
    if (!g_pCarModel || !g_pCarModel->m_pRoot) return false;
    m_pRootMatrix = &g_pCarModel->m_pRoot->TransformationMatrix;
    const platform::MonitorInfo& under = MonitorUnderCar(g_vCarPosition);
    // A car standing on the ground steps onto the ground of the monitor it crossed into.
    const float ground = GroundLift(under);
    // m_fGround still holds the previous frame's ground, so the shift must come before it is
    // overwritten. The start phase needs no shift, as the glide to the pad covers the difference.
    if (m_nState == STATE_GROUND && g_nFlightPhase != PHASE_START) g_vCarPosition.y += ground - m_fGround;
    m_fGround = ground;
    if (g_nFlightPhase == PHASE_START) {
        g_fAltitude = g_vCarPosition.y - m_fGround - GROUND_HEIGHT;
        m_nState = STATE_START;
        return StartSequence(dt, PadOf(under, g_vPadPos));
    }
    SteeringInput(dt, input.cursor);
    if (m_nState == STATE_GROUND) {
        // For a level car below 400 this equals AltitudeOf at the underside, so the reading does
        // not jump between taxiing and slow flight.
        g_fAltitude = g_vCarPosition.y - m_fGround - GROUND_HEIGHT;
        GroundStep(dt);
    } else if (g_fCarSpeed < FAST_SPEED) {
        // Serves both STATE_SLOW and STATE_TOUCHDOWN. FastStep sets STATE_SLOW itself when the
        // brake key takes the speed below 5, because ContactPointStep moves nothing in STATE_FAST.
        SlowStep(dt, input.time);
    } else {
        m_nState = STATE_FAST;
        FastStep(dt, input.time);
    }
    return false;
}

bool CFlightController::StartSequence(float dt, Vector3 pad) {
    if (g_pAnimationSystem) {
        // These calls toggle and this code runs each frame of the sequence, so they are made from
        // the retracted state only.
        if (g_pAnimationSystem->m_nGroupCState == PART_RETRACTED) g_pAnimationSystem->ToggleGroupC();
        if (g_pAnimationSystem->m_nNacelleState == PART_RETRACTED) g_pAnimationSystem->ToggleNacelles();
    }

    m_qOrient = platform::QuaternionRotationMatrix(*m_pRootMatrix);
    m_qOrient = platform::QuaternionSlerp(m_qOrient, Quaternion{}, 3 * dt);
    m_mStartRot = platform::MatrixRotationQuaternion(m_qOrient);
    *m_pRootMatrix = g_pCarModel->m_mBaseRoot * m_mStartRot;
    // The product above replaced the whole matrix, translation row included, so the position has
    // to be written after it.
    SetTranslation(*m_pRootMatrix, g_vCarPosition);
    models::UpdateCombinedMatrices(g_pCarModel->m_pRoot, &g_mWorld);

    g_vCarPosition = platform::SmoothApproach(g_vCarPosition, pad, 0.7f, dt);

    // One clock runs through both sounds: the start sound plays once it passes 2.0 s and the loop
    // once it passes 3.4 s. Flight begins a further 0.3 s on, about 3.7 s after Reset.
    if (!m_bStartSound) {
        m_fStartTime += dt;
        if (m_fStartTime > ENGINE_START_AT) {
            PlaySound(SoundId::EngineStart);
            m_bStartSound = 1;
        }
    } else if (!m_bEngineRunning) {
        m_fStartTime += dt;
        if (m_fStartTime > ENGINE_LOOP_AT) {
            PlaySound(SoundId::EngineLoop);
            m_bEngineRunning = 1;
            g_bEngineOn = 1;
            m_fStartTime = 0.0f;
        }
    }
    if (m_bEngineRunning) {
        m_fLiftoffTime += dt;
        if (m_fLiftoffTime > LAMP_AFTER_LOOP) {
            g_nFlightPhase = PHASE_FLYING;
            m_nState = STATE_GROUND;
            return true;
        }
    }
    return false;
}

void CFlightController::SteeringInput(float dt, platform::Point cursor) {
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    // Movement is a fraction of the primary screen's size. Up and left are negative, for the mouse
    // and the keys alike.
    float h = (float(cursor.x) - g_fLastCursorX) / float(W);
    float v = (float(cursor.y) - g_fLastCursorY) / float(H);

    const float k = g_fCarSpeed / 90.0f + 1.5f;
    if (UpKeys()) v -= k * dt;
    if (DownKeys()) v += k * dt;
    // Lift adds up and fades over about a second, while yaw and pitch below merely follow the
    // current movement. At rest a held up key draws it towards -1.5 and passes the -0.4 that
    // GroundStep waits for after about 0.3 s.
    m_fLiftIn = (m_fLiftIn + v) * std::exp(-dt);
    if (LeftKeys()) h -= k * dt;
    if (RightKeys()) h += k * dt;
    const float smoothing = std::exp(-4 * dt);
    m_fYawIn = h + (m_fYawIn - h) * smoothing;
    m_fPitchIn = v + (m_fPitchIn - v) * smoothing;

    // The cursor jumps to the far edge so that the mouse can turn the car forever: at the
    // desktop's outer edges only, so that it passes freely from one monitor to the next.
    // The pointer's last column is one short of the right edge; it wraps there, or the car
    // could turn left forever but right only until the pointer stops.
    const Span row = DesktopRow(g_monitors, float(cursor.y));
    const Span column = DesktopColumn(g_monitors, float(cursor.x));
    const int left = int(row.low), right = int(row.high), top = int(column.low), bottom = int(column.high);
    // The remembered position moves to the far edge with the cursor, or the jump would count as
    // steering. On a row from 0 to 1920, a cursor at 0 goes to 1918 with 1920 remembered, so the
    // next frame measures -2 pixels instead of 1918. Landing two pixels inside also keeps it clear
    // of the wrap at right - 1.
    if (cursor.x <= left) {
        platform::SetCursorPosition({right - 2, cursor.y});
        g_fLastCursorX = float(right);
    } else if (cursor.x < right - 1) {
        g_fLastCursorX = float(cursor.x);
    } else {
        platform::SetCursorPosition({left + 2, cursor.y});
        g_fLastCursorX = float(left);
    }
    if (cursor.y <= top) {
        platform::SetCursorPosition({cursor.x, bottom - 2});
        g_fLastCursorY = float(bottom);
    } else if (cursor.y < bottom - 3) {
        g_fLastCursorY = float(cursor.y);
    } else {
        platform::SetCursorPosition({cursor.x, top + 2});
        g_fLastCursorY = float(top);
    }
}

void CFlightController::SpeedKeysAndEdgeBrake(float dt) {
    const Vector3 screen = ProjectToScreen(g_vCarPosition);
    // Negative lift means up: within 20 pixels of the monitor's top the climb is cancelled, while
    // sinking stays possible.
    if (m_fLiftIn < 0 && screen.y < TopOver(screen) + 20) m_fClimbRate = m_fLiftIn = 0.0f;
    if (!g_bEdgeBrakeSeen) {
        g_fLastCarScreenX = screen.x;
        g_fLastCarZ = g_vCarPosition.z;
        g_bEdgeBrakeSeen = 1;
    }
    // Only at the desktop's outer edges: the car crosses where two monitors meet.
    const Span row = DesktopRow(g_monitors, screen.y);
    // Each test needs movement towards its edge, so a car at the edge can still drive away from
    // it. While braking, the speed keys are ignored.
    const bool brake = (screen.x < g_fLastCarScreenX && screen.x < row.low + 20) ||
                       (screen.x > g_fLastCarScreenX && screen.x > row.high - 20) ||
                       (g_vCarPosition.z < g_fLastCarZ && g_vCarPosition.z < 3);
    if (brake) {
        g_fCarSpeed *= std::exp(-4 * dt);
    } else {
        if (g_bKeyAccelerate) g_fCarSpeed += SPEED_KEY_STEP;
        if (g_bKeyBrake) g_fCarSpeed -= SPEED_KEY_STEP;
    }
    g_fLastCarScreenX = screen.x;
    g_fLastCarZ = g_vCarPosition.z;
}

void CFlightController::GroundStep(float dt) {
    // Takes effect in the next frame; the rest of this one still taxis.
    if (m_fLiftIn < -0.4f) m_nState = STATE_SLOW;
    SpeedKeysAndEdgeBrake(dt);
    g_fCarSpeed = std::clamp(g_fCarSpeed, -1.0f, 1.6f);
    // Turning scales with speed: a standing car does not turn, and a reversing one turns the other
    // way.
    m_mYaw = platform::MatrixRotationY(g_fCarSpeed * m_fYawIn * 0.5f) * m_mYaw;
    *m_pRootMatrix = m_mYaw;
    m_vHeading = Row(*m_pRootMatrix, 2);
    g_vCarPosition += m_vHeading * (UNITS_PER_SPEED * g_fCarSpeed * dt);
}

// Works on the point under the car and returns it without moving the car; SlowStep adds the offset
// back and stores the position. In STATE_FAST neither branch runs, so the point is the car's
// origin and the call yields just altitude and screen position. The altitude read at the top is
// the previous frame's.
CFlightController::Contact CFlightController::ContactPointStep(float dt, float time) {
    const Vector3 P = g_vCarPosition;
    const Vector3 U = Row(*m_pRootMatrix, 1);
    const Vector3 F = Row(*m_pRootMatrix, 2);
    const float a = g_fAltitude;
    Vector3 R = P;

    if (m_nState == STATE_TOUCHDOWN) {
        g_fCarSpeed *= std::exp(-2 * dt);
        R = P + m_vHeading * (UNITS_PER_SPEED * g_fCarSpeed * dt) - UNDERSIDE * U;
        // The descent slows with height: at a touchdown rate of -4 it is about -3.47 at altitude 5
        // and -0.13 at 0. Without the 1/30 it would fade to nothing before the car reached the
        // ground.
        m_fClimbRate = (a / 6 + 1.0f / 30) * m_fTouchdownRate;
        if (R.y < m_fGround + CONTACT_HEIGHT) {
            m_nState = STATE_GROUND;
            R.y = m_fGround + CONTACT_HEIGHT;
        } else {
            R.y += m_fClimbRate * dt + 0.03f * std::sin(2 * time) * a * 0.2f;
        }
    } else if (m_nState == STATE_SLOW) {
        // Near the top edge and facing the viewer, the car turns back into the screen.
        Vector3 target = F;
        const Vector3 screen = ProjectToScreen(P);
        if (screen.y < TopOver(screen) + 100 && -F.z > 0) {
            // -F.z is the cosine of the angle between the nose and the way to the viewer, so x is
            // the sideways drift over the depth d. The target keeps that course but slopes to
            // height 0 at the eye's depth.
            const float d = P.z - g_vEye.z;
            float x = std::tan(std::acos(-F.z)) * d;
            if (F.x < 0) x = -x;
            target = platform::SafeNormalize(x, -P.y, -d);
        }
        m_vHeading = platform::SmoothApproach(m_vHeading, target, 1.0f, dt);
        R = P + m_vHeading * (UNITS_PER_SPEED * g_fCarSpeed * dt) - UNDERSIDE * U;
        float bob = 0.03f * std::sin(2 * time);

        // Upward input is negative, hence the minus signs. A lift of -0.4 aims at a climb of 4
        // below altitude 40 and of 16 above it.
        if (a < 40) {
            m_fClimbRate = platform::SmoothApproach(m_fClimbRate, -10 * m_fLiftIn, 1.0f, dt);
            if (m_fClimbRate < 0) g_fCarSpeed *= 0.985f;
        } else {
            m_fClimbRate = platform::SmoothApproach(m_fClimbRate, -40 * m_fLiftIn, 3.0f, dt);
        }
        // From here the descent follows m_fTouchdownRate and lift input no longer counts. A sink
        // rate gentler than 4 is set to 4, and the bob is scaled to fade out at the ground as in
        // the touchdown branch.
        if (a < 5 && m_fClimbRate < 0) {
            m_nState = STATE_TOUCHDOWN;
            m_fTouchdownRate = m_fClimbRate;
            if (m_fClimbRate > -4) {
                m_fClimbRate = m_fTouchdownRate = -4;
                m_fClimbRate = (a / 6 + 1.0f / 30) * m_fClimbRate;
                bob = bob * a * 0.2f;
            }
        }
        R.y += m_fClimbRate * dt + bob;
    }

    const Vector3 screen = ProjectToScreen(R);
    g_fAltitude = AltitudeOf(R.y, m_fGround);
    return {R, screen};
}

void CFlightController::SlowStep(float dt, float time) {
    *m_pRootMatrix = platform::MatrixIdentity();
    // Scales the stored input itself, so the damping builds up from frame to frame and the car
    // lands nearly straight.
    if (m_nState == STATE_TOUCHDOWN) m_fYawIn *= 0.3f;
    m_mYaw = platform::MatrixRotationY(m_fYawIn * 0.5f) * m_mYaw;
    *m_pRootMatrix = m_mYaw;
    SpeedKeysAndEdgeBrake(dt);

    if (g_pAnimationSystem) {
        if (g_fCarSpeed > 1.5f && g_fCarSpeed < 5) {
            // 0.2857143 is 1 / 3.5, so the tilt runs from 1 at speed 1.5 to 0 at speed 5. The gap
            // between the toggles at 4.8 and 3.5 keeps group C from flipping to and fro around one
            // speed.
            g_pAnimationSystem->SetNacelleTilt((5 - g_fCarSpeed) * 0.2857143f);
            if (g_fCarSpeed > 4.8f && g_pAnimationSystem->m_nGroupCState == PART_EXTENDED)
                g_pAnimationSystem->ToggleGroupC();
        }
        if (g_fCarSpeed < 3.5f && g_pAnimationSystem->m_nGroupCState == PART_RETRACTED)
            g_pAnimationSystem->ToggleGroupC();
    }

    const Vector3 U = Row(*m_pRootMatrix, 1);
    const Contact contact = ContactPointStep(dt, time);
    // Far off the desktop's left edge the car waits until steering brings it back.
    if (contact.screen.x > DesktopRow(g_monitors, contact.screen.y).low - 180) {
        g_vCarPosition = contact.point + UNDERSIDE * U;
        const float standing = m_fGround + GROUND_HEIGHT;
        if (g_vCarPosition.y <= standing) g_vCarPosition.y = standing;
    }
}

void CFlightController::FastStep(float dt, float time) {
    const int W = g_nScreenWidth;
    *m_pRootMatrix = platform::MatrixIdentity();
    // Off the screen the steering is left out, so the car re-enters on a straight course.
    if (g_bOnScreen) {
        // Pitch and bank blend in with speed, from none at 5 to full at 15, so fast flight takes
        // over smoothly from level slow flight.
        const float t = platform::SmoothStep(5.0f, 15.0f, g_fCarSpeed);
        m_mYaw = platform::MatrixRotationY(m_fYawIn) * m_mYaw;
        m_mPitch = platform::MatrixRotationX(t * m_fPitchIn) * m_mPitch;
        if (!UpKeys() && !DownKeys()) m_mPitch = SlerpToIdentity(m_mPitch, 2 * dt);
        // Banks into turns, levelling faster when slow.
        m_mRoll = platform::MatrixRotationZ(t * m_fYawIn * -3) * m_mRoll;
        m_mRoll = SlerpToIdentity(m_mRoll, ((1 - t) * 3 + 1) * dt * 3);
        if (g_fCarSpeed < 5.5f) m_mPitch = SlerpToIdentity(m_mPitch, 3 * dt);
        // Pulls up near the ground.
        if (g_fAltitude < 100 && m_mPitch.m[2][1] < 0) {
            const float w = std::clamp((g_fAltitude - 40) / 60, 0.0f, 1.0f);
            m_mPitch = SlerpToIdentity(m_mPitch, ((1 - w) * 5 + 1) * dt * 3);
        }
    }
    *m_pRootMatrix = m_mRoll * m_mPitch * m_mYaw;

    const Contact contact = ContactPointStep(dt, time);
    const Vector3 S = contact.screen;
    const float top = TopOver(S);
    if (S.y > top) g_bOnScreen = 1;
    const Span row = DesktopRow(g_monitors, S.y);
    const bool away = S.y < top - 20 || S.x < row.low - 100 || S.x > row.high + 100 || g_vCarPosition.z > 5000;
    if (away && g_bOnScreen) {
        // Back in from above the viewer, flying into the screen until it is seen again.
        g_bOnScreen = 0;
        // On a 1920-wide screen this is 1152 / 30 + 45 = 83 units above the eye, the division
        // being a whole-number one.
        g_vCarPosition = g_vEye + Vector3{0, float((W - 768) / 30 + 45), 0};
        m_mPitch = m_mYaw = platform::MatrixIdentity();
    }

    // The step grows with speed, from 0.12 per frame at 5 to 0.54 at 40.
    const float step = ((g_fCarSpeed - 5) * 0.1f + 1) * SPEED_KEY_STEP;
    if (g_bKeyAccelerate) g_fCarSpeed = std::clamp(g_fCarSpeed + step, 0.0f, TOP_SPEED);
    if (g_bKeyBrake) {
        g_fCarSpeed -= step;
        if (g_fCarSpeed < FAST_SPEED) {
            m_nState = STATE_SLOW;
            // SlowStep never touches these two, so a tilt left here would return with the next
            // fast flight.
            m_mRoll = m_mPitch = platform::MatrixIdentity();
        }
    }
    m_vHeading = Row(*m_pRootMatrix, 2);
    g_vCarPosition += m_vHeading * (UNITS_PER_SPEED * g_fCarSpeed * dt);
}
