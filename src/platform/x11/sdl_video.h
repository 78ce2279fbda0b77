// Start of the SDL video subsystem, shared by the windows, the device and message boxes.
#pragma once

namespace platform {

// Sets the hints our popups rely on and starts SDL's video once; true when it runs.
bool StartVideo();
void StopVideo();

}  // namespace platform
