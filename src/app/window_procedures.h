// The procedures of the two popups, the keyboard table and the car's double-click detector.
#pragma once

#include "platform/window.h"

long CarWindowProcedure(platform::Window& window, const platform::Message& message);
long PanelWindowProcedure(platform::Window& window, const platform::Message& message);

void OnKeyDown(unsigned key);
void OnKeyUp(unsigned key);

// Two presses within 0.4 s make state 2, a double click; the frame step ages state 1.
void OnCarLeftButtonDown();
