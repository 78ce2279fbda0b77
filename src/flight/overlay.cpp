#include "flight/overlay.h"

#include <cmath>

#include "app/shell_state.h"
#include "platform/window.h"

void PlaceWindows() {
    g_fCarWindowX = g_vCarScreen.x - g_nCarWindowWidth * 0.5f;
    g_fCarWindowY = g_vCarScreen.y - g_nCarWindowHeight * 0.5f;
    if (g_pCarWindow)
        platform::PlaceWindow(*g_pCarWindow, platform::ZOrder::Top, int(g_fCarWindowX), int(g_fCarWindowY),
                              g_nCarWindowWidth, g_nCarWindowHeight);
    const bool carNearPanel =
        std::fabs(g_fCarWindowX - g_fPanelX) < 512 && std::fabs(g_fCarWindowY - g_fPanelY) < 512;
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow,
                              carNearPanel ? platform::ZOrder::NotTopmost : platform::ZOrder::Topmost,
                              int(g_fPanelX), int(g_fPanelY), g_nPanelWidth, g_nPanelHeight);
}
