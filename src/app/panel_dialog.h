// The dialog of the panel popup: the one g_nInputDialog selects, fed the popup's messages
// first and drawn over the attitude ball.
#pragma once

#include "widgets/dialog.h"

// Null when g_nInputDialog selects no dialog.
widgets::CDialog* SelectedDialog();
// What the dialog is shown with this frame.
widgets::DialogContext PanelDialogContext();
