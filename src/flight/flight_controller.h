// The car in flight: the engine start sequence, taxiing, lift-off, slow flight with a
// climb rate, fast flight with pitch and bank, touchdown on the bottom of the desktop,
// and the re-entry from above the viewer when the car leaves the screen. The mouse
// steers by its movement alone; the keys add to it.
#pragma once

#include <memory>

#include "platform/maths.h"
#include "shared/frame_input.h"

constexpr int STATE_START = 0;
constexpr int STATE_GROUND = 1;
constexpr int STATE_TOUCHDOWN = 2;
constexpr int STATE_SLOW = 3;
constexpr int STATE_FAST = 5;

// Where the start sequence sets the car down on the primary monitor: standing on the
// ground, its origin 2.874 above its underside and the ground at contact height 0.726.
// Over another monitor the pad lies on that monitor's ground (PadOf).
inline platform::Vector3 g_vPadPos{0.0f, 3.6f, 3.0f};

// Cleared when the car leaves the screen in fast flight and brought back there from
// above the viewer; set again once the car has been seen below the top edge.
inline int g_bOnScreen = 1;

// The cursor position the steering input measures the next movement from.
inline float g_fLastCursorX = 0.0f;
inline float g_fLastCursorY = 0.0f;
// The car's projected x and its z in the previous frame, for the edge brake.
inline int g_bEdgeBrakeSeen = 0;
inline float g_fLastCarScreenX = 0.0f;
inline float g_fLastCarZ = 0.0f;

// Everything above back to its value at start-up, except that the steering measures the
// next movement from the given cursor position (at start-up the screen's corner).
void ResetFlightState(platform::Point steeringFrom = {0, 0});

class CFlightController {
public:
    CFlightController();
    virtual ~CFlightController() = default;
    CFlightController(const CFlightController&) = delete;
    CFlightController& operator=(const CFlightController&) = delete;

    // Every frame while parked: back to the start of the start sequence.
    void Reset();
    // One frame of flight, dt seconds long, steered by the frame's cursor. True in the
    // frame the start sequence ends with the engine running: the panel's engine lamp lights.
    bool Update(float dt, const FrameInput& input);

    platform::Matrix* m_pRootMatrix = nullptr;
    int m_nState = STATE_START;
    platform::Quaternion m_qOrient;
    platform::Matrix m_mStartRot;
    platform::Matrix m_mYaw, m_mPitch, m_mRoll;
    float m_fYawIn = 0.0f;
    float m_fPitchIn = 0.0f;
    float m_fLiftIn = 0.0f;
    float m_fClimbRate = 0.0f;
    float m_fTouchdownRate = 0.0f;
    platform::Vector3 m_vHeading{0.0f, 0.0f, 1.0f};
    int m_bStartSound = 0;
    int m_bEngineRunning = 0;
    float m_fStartTime = 0.0f;
    float m_fLiftoffTime = 0.0f;
    // How much higher than the primary's the ground under the car lies (GroundLift).
    float m_fGround = 0.0f;

private:
    struct Contact {
        platform::Vector3 point;
        platform::Vector3 screen;
    };

    bool StartSequence(float dt, platform::Vector3 pad);
    void SteeringInput(float dt, platform::Point cursor);
    void SpeedKeysAndEdgeBrake(float dt);
    void GroundStep(float dt);
    Contact ContactPointStep(float dt, float time);
    void SlowStep(float dt, float time);
    void FastStep(float dt, float time);
};

// The one flight controller, created at start-up.
inline std::unique_ptr<CFlightController> g_pFlightController;
