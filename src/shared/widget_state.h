// Written by the widget kit between a press and its release; read by the shell's panel
// drag and by the trackball, which leaves the mouse alone while a slider is dragged.
#pragma once

// The left button holds a press on the panel's background image (id 90): the panel window
// follows the cursor.
inline int g_bPanelDrag = 0;
// Where in the panel window that press landed: the drag keeps that point under the cursor.
inline int g_nPanelDragX = 0;
inline int g_nPanelDragY = 0;
// A slider is being dragged.
inline int g_bSliderDrag = 0;

// Everything above back to its value at start-up.
void ResetWidgetState();
