/*
 * Ends both drags and forgets where the panel was grabbed.
 */
#include "shared/widget_state.h"

void ResetWidgetState() {
    g_bPanelDrag = 0;
    g_nPanelDragX = g_nPanelDragY = 0;
    g_bSliderDrag = 0;
}
