// The frame step: at most 60 frames a second, each advancing the world by the real time
// since the previous frame (at most 0.1 s), then rendering both popups' pictures.
#pragma once

#include <cstddef>

#include "platform/maths.h"

inline float g_fFrameRate = 60.0f;
inline float g_fHeading = 0.0f;  // the car's compass heading in turns, -0.5 to 0.5
inline float g_fIntroTime = 0.0f;
inline int g_nIntroAlpha = 0;
inline int g_bResetTrackball = 0;
inline platform::Matrix g_mViewProjection;

// The frame test and the per-frame clocks; true when a frame is due now.
bool BeginFrame();
// Seconds until the next frame is due, for the message loop's wait.
double SecondsUntilNextFrame();
// Starts the frame clock anew, as at the first frame test of the process.
void ResetFrameClock();

// Which popups got a new picture from a render.
struct PassesDrawn {
    bool car = false, panel = false;
};

void FrameStep();
void UpdateFrame();
// Draws, reads back and hands to its popup only the pictures whose inputs changed since
// they were last drawn.
PassesDrawn RenderFrame();
// The next render draws both pictures whatever their inputs: for a new device or model.
void ResetRenderPasses();
// Memory held by the parked car's kept turntable pictures.
size_t TurntablePicturesBytes();

// Advances the panel's intro clock and derives its alpha.
void FinishIntro();
