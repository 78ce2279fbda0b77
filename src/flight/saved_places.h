// Where the user left the parked car and the panel, given back at the next start. A place
// is taken only when it is on the screen now: a popup never goes where no one sees it.
#pragma once

#include "platform/window.h"

// The centre of the place the parked car goes to, in screen pixels.
platform::Point ParkedCarPlace();
// Parks the car with its centre at the screen point; false, leaving the car, when the
// point is not on the screen. Needs the camera aimed.
bool RestoreParkedCarPlace(platform::Point centre);
// Puts the panel's upper-left corner there when the whole panel is then on the screen.
bool RestorePanelPlace(platform::Point corner);
