// The toy's icon in the desktop's tray: a click shows or hides the panel, and its menu
// reaches the panel, the flight, the sound button, the car's size, the start at login and
// quitting through the same commands as the keys and the panel.
#pragma once

// Offers the icon; without a session bus nothing happens.
void StartTray();
// Carries out what was chosen in the tray since the last call, then shows the toy's state
// in the menu. True when something was carried out.
bool ServeTray();
void StopTray();
