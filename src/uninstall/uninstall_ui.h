#pragma once

// The uninstaller's screen: a gradient window over the work area with two modal dialogs
// owned by it. All display work of the uninstaller stays behind these calls.

// False when there is no display or the window cannot be created.
bool CreateGradientWindow();

// The confirmation; returns the chosen button id, or -1 when the dialog was closed or
// could not be shown.
int ShowConfirmationDialog();

// The notice after the removal.
void ShowResultDialog();
