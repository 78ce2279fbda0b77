/*
 * Looks up the dialog that g_nInputDialog selects and copies the shared panel state and the
 * frame's time into a context. The context is a snapshot, so build a new one for each message or
 * drawing.
 */
#include "app/panel_dialog.h"

#include "app/frame_step.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "widgets/widget_resources.h"

widgets::CDialog* SelectedDialog() { return g_WidgetResources.DialogSlot(g_nInputDialog); }

widgets::DialogContext PanelDialogContext() {
    widgets::DialogContext context;
    context.nPanelPage = g_nPanelPage;
    context.bFineAdjust = g_bFineAdjust != 0;
    context.fTime = g_fTime;
    context.fMilesTraveled = g_fMilesTraveled;
    context.nIntroAlpha = g_nIntroAlpha;
    return context;
}
