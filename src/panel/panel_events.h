// What the panel's controls do when they raise their events.
#pragma once

#include "widgets/dialog.h"

// The settings page's car size, as its two buttons choose it; the tray's menu too.
void ChooseCarSize(bool smaller);

// The one event handler of all six dialogs; it goes by the control id alone and does
// nothing while the panel is hidden.
void OnDialogEvent(unsigned event, int controlId, widgets::CControl* control, void* userContext);

// Lights the tab of the page shown and puts the others out, silently; the frame step keeps
// it so after the editor has chosen a page by itself.
void LightTabOfShownPage();
// Shows the page's own texts and hides the other pages', likewise kept by the frame step.
void ShowPageLabels();

// The panel's sound button set to checked (muted) or not, with what its click does; the
// tray's menu comes this way too.
void SetSoundButton(bool checked);

// Whether a parked car hides under full-screen windows, with the settings page's button.
void ChooseHideUnderFullScreen(bool hide);
