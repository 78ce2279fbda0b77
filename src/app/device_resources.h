// What the program creates on the rendering device, and when: the device callbacks and
// the four off-screen surfaces per popup through which every picture reaches the desktop.
#pragma once

#include <memory>

#include "platform/device.h"
#include "platform/framework.h"

// Cleared by the first device-settings step of the process: the reference rasteriser's
// warning and the screen metrics come once, whatever devices follow.
inline int g_bFirstDeviceSettings = 1;

// Per popup: the render-target texture the frame renders into, its level-0 surface, the
// object that opens scenes on it, and the system-memory copy the window shows.
struct OverlaySurfaces {
    std::unique_ptr<platform::Texture> texture;
    platform::Surface* surface = nullptr;
    std::unique_ptr<platform::RenderToSurface> renderToSurface;
    std::unique_ptr<platform::Surface> systemSurface;
    // The part of the system-memory picture the passes changed since the popup last
    // painted it.
    platform::PixelRect changed;
    // The car's pictures as drawn, before their outline is softened into the system copy:
    // made only where the desktop blends the popups.
    std::unique_ptr<platform::Surface> unsoftened;
};

inline OverlaySurfaces g_carSurfaces;
inline OverlaySurfaces g_panelSurfaces;
// The panel's pictures while an editor dialog, laid out on 512 × 256, is shown: made the
// first time the editor opens, so that the dashboard's frames cost what they always did.
inline OverlaySurfaces g_editorPanelSurfaces;
constexpr int EDITOR_PANEL_WIDTH = 512;
constexpr int DASHBOARD_PANEL_WIDTH = 384;

// The car drawn without the parts that move while the rest stands still (the fans of the
// hovering car, a swinging door), in the size of the car's target: each frame
// copies it where those parts were and are, and draws only them over it. Made the first
// time parts move alone (null render object when it cannot be); it has no system copy.
inline OverlaySurfaces g_carStillSurfaces;
OverlaySurfaces& CarStillSurfaces(platform::Device& device);

// The panel popup's width follows the input dialog: 512 for the editor's, else 384.
void SizePanelForDialog();
// The surfaces of the panel's current width; the editor's are made on first use (null
// texture when they cannot be).
OverlaySurfaces& PanelSurfaces(platform::Device* device);

bool IsDeviceAcceptable(const platform::DeviceCaps& caps, platform::Format adapterFormat,
                        platform::Format backBufferFormat, bool windowed, void* context);
bool ModifyDeviceSettings(platform::framework::DeviceSettings& settings,
                          const platform::DeviceCaps& caps, void* context);
platform::Result OnDeviceCreated(platform::Device& device, void* context);
platform::Result OnDeviceReset(platform::Device& device, void* context);
void OnDeviceLost(void* context);
void OnDeviceDestroyed(void* context);

// The car's and the panel's surfaces, in device pixels at their pixel scales.
platform::Result CreateOverlaySurfaces(platform::Device& device);
// False once a popup's pixel scale changed and its surfaces no longer have its size.
bool OverlaySurfacesFitScale();
void ReleaseOverlaySurfaces();

// Opens a scene on the surface and clears it to white with the depth buffer at 1.
platform::Result ClearToWhite(platform::Device& device, platform::RenderToSurface& renderToSurface,
                              platform::Surface& surface);
