// The six strips of page 6, which the pages other than the dashboard show: their texture
// windows slide to the left and start again at the right once they have passed by.
#pragma once

// Whether the panel shows a page with the strips.
bool StripsInSight();
// The strips are set up from their rectangles at the first ScrollStrips after ResetStrips.
void ResetStrips();
// Every frame, whatever the page: dt seconds of sliding. The kit hears of the strips in
// sight that moved at most fifteen times a second.
void ScrollStrips(float dt);
