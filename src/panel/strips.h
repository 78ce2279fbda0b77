// The six strips of page 6, which the pages other than the dashboard show: their texture
// windows slide to the left and start again at the right once they have passed by.
#pragma once

// The strips are set up from their rectangles at the first ScrollStrips after ResetStrips.
void ResetStrips();
// Every frame, whatever the page: dt seconds of sliding.
void ScrollStrips(float dt);
