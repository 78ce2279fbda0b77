// The frame step: at most 60 frames a second, each advancing the world by the real time
// since the previous frame (at most 0.1 s), then rendering both popups' pictures. It alone
// reads the clock and samples the cursor; the updates below it get dt and a FrameInput.
#pragma once

#include <cstddef>

#include "shared/frame_input.h"

inline float g_fFrameRate = 60.0f;

// Time of the current frame.
inline float g_fTime = 0.0f;     // the framework's absolute time at the last frame test
inline float g_fElapsed = 0.0f;  // seconds since the previous frame, at most 0.1

// The frame test and the per-frame clocks; true when a frame is due now. Its first call
// starts the frame clock, unless StartFrameClock did earlier.
bool BeginFrame();
// Starts the frame clock now, so that the first frame is due a sixtieth of a second from
// now rather than from the first frame test: start-up's work then counts towards it.
void StartFrameClock();
// Seconds until the next frame is due, for the message loop's wait: a sixtieth of a
// second, or a tenth once the frames have changed nothing for half a second.
double SecondsUntilNextFrame();
// Whether the frame just run changed nothing (no picture, no alpha) and left nothing that
// could change without a message; frames that do rest the loop.
void NoteFrameQuiet(bool quiet);
// Whether a frame that repainted what the flags say rests the loop: none, or only the
// panel on a page whose cloud strips slide by themselves, slowly enough for resting
// frames, while nothing else may change by itself.
bool FrameIsQuiet(bool panelPainted, bool carPainted);
// A message came: the frames run at the full rate again.
void WakeFrames();
// Starts the frame clock anew, as at the first frame test of the process.
void ResetFrameClock();
// This frame's input: the cursor, sampled now, and the frame's time.
FrameInput SampleFrameInput();

// Which popups got a new picture from a render.
struct PassesDrawn {
    bool car = false, panel = false;
};

// True when a frame ran.
bool FrameStep();
void UpdateFrame(float dt, const FrameInput& input);
// Draws, reads back and hands to its popup only the pictures whose inputs changed since
// they were last drawn.
PassesDrawn RenderFrame();
// The next render draws both pictures whatever their inputs: for a new device or model.
void ResetRenderPasses();
// Memory held by the parked car's kept turntable pictures.
size_t TurntablePicturesBytes();
