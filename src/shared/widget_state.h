// Written by the widget kit between a press and its release; read by the shell's panel
// drag and by the trackball, which leaves the mouse alone while a slider is dragged.
#pragma once

// The left button holds a press on the panel's background image (id 90): the panel window
// follows the cursor.
inline int g_bPanelDrag = 0;
// A slider is being dragged.
inline int g_bSliderDrag = 0;

// Everything above back to its value at start-up.
void ResetWidgetState();
