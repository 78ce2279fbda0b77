// Written by the frame step, once per frame: what the frame's updates may know of the
// outside world. They read the cursor and the time here instead of asking the platform, so
// a frame costs one round trip to the display server and a test can hand in any input.
#pragma once

#include "platform/window.h"

struct FrameInput {
    platform::Point cursor{0, 0};  // screen pixels, sampled at the frame's start
    float time = 0.0f;             // the framework's absolute time at the frame test, seconds
};
