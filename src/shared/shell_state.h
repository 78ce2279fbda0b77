// Written by the shell: the popups' procedures (keys, clicks), start-up and the frame step;
// the flight commands and the part motions move the mode, phase and click state on.
#pragma once

namespace platform {
struct Window;
}

constexpr int MODE_IDLE = 1;
constexpr int MODE_FLIGHT = 5;
constexpr int MODE_EDIT = 25;
constexpr int MODE_REVIEW = 26;

constexpr int PHASE_START = 0;
constexpr int PHASE_FLYING = 3;
constexpr int PHASE_FLYING_PICK = 4;

inline int g_bQuit = 0;
inline int g_nAppMode = MODE_IDLE;
inline int g_nFlightPhase = PHASE_START;
inline int g_nInputDialog = 4;
inline int g_nPanelPage = 1;
inline int g_bShowPanel = 1;
inline int g_bScreenshot = 0;
inline int g_nClickState = 0;
inline float g_fClickTimer = 0.0f;
inline int g_bMiddleDrag = 0;
inline int g_bResetTrackball = 0;
inline float g_fCarWindowAlpha = 1.0f;
inline float g_fPanelWindowAlpha = 1.0f;
inline float g_fIntroTime = 0.0f;
inline int g_nIntroAlpha = 0;

// Key flags: set while the key is down.
inline int g_bKeyAccelerate = 0;
inline int g_bKeyBrake = 0;
inline int g_bKeyLeft = 0;
inline int g_bKeyRight = 0;
inline int g_bKeyUp = 0;
inline int g_bKeyDown = 0;
inline int g_bKeyUpLeft = 0;
inline int g_bKeyUpRight = 0;
inline int g_bKeyDownLeft = 0;
inline int g_bKeyDownRight = 0;
inline int g_bFineAdjust = 0;

// The two popups; they live as long as the process.
inline platform::Window* g_pPanelWindow = nullptr;
inline platform::Window* g_pCarWindow = nullptr;

// Everything above back to its value at start-up; the popups are forgotten, not closed.
void ResetShellState();

// Advances the panel's intro clock by dt and derives its alpha.
void FinishIntro(float dt);
