#pragma once

#include "uninstall/removal_report.h"

#include <vector>

// The uninstaller's screen: a gradient window over the work area with two modal dialogs
// owned by it. All display work of the uninstaller stays behind these calls. A request to
// quit from outside answers the confirmation as Cancel does, and ends the result with the
// run's exit code.

// False when there is no display or the window cannot be created.
bool CreateGradientWindow();

// The confirmation; returns the chosen button id, or -1 when the dialog was closed or
// could not be shown.
int ShowConfirmationDialog();

// The notice after the removal: success, or what was left behind and why.
void ShowResultDialog(const std::vector<LeftBehind>& left);
