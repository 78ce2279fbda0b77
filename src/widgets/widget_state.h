// State the kit writes while a mouse button is held and the shell reads.
#pragma once

// 1 between a press and its release on the panel's background image (id 90): the shell
// moves the panel window with the cursor.
inline int g_bPanelDrag = 0;
// 1 while a slider is dragged: the shell's trackball leaves the mouse alone.
inline int g_bSliderDrag = 0;

inline void ResetWidgetState() {
    g_bPanelDrag = 0;
    g_bSliderDrag = 0;
}
