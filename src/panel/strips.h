// The six strips of page 6, which the pages other than the dashboard show: their texture
// windows slide to the left and start again at the right once they have passed by.
#pragma once

#include <array>

struct ScrollingStrip {
    int id = 0;
    float left = 0, right = 0, width = 0;  // texels
    float speed = 0;
};

// Set up from the strips' rectangles at the first ScrollStrips after ResetStrips.
inline bool g_bStripsStarted = false;
inline std::array<ScrollingStrip, 6> g_aStrips;

void ResetStrips();
// Every frame, whatever the page: dt seconds of sliding.
void ScrollStrips(float dt);
