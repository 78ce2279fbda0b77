/*
 * Builds, hands out and drops what the program keeps on the rendering device: the widgets' and
 * models' resources through the device callbacks, and the popups' surface sets. A set is made in a
 * fixed order, texture, level-0 surface, then scene object and any system copy, because the later
 * steps take their size from the surface. The car's and the dashboard's sets are made together,
 * the still car's and the editor's on first demand. All sets are shared globals tied to the
 * popups' sizes, so a change of pixel scale means releasing them and creating them again.
 */
#include "app/device_resources.h"

#include "animation/editor.h"
#include "app/car_detail.h"
#include "flight/overlay.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace {

using platform::Result;

// The top byte, the coverage, is 0, so a cleared pixel is white in colour and yet see-through to a
// desktop that blends.
constexpr uint32_t WHITE = 0x00FFFFFF;

// The pictures carry each pixel's coverage in their alpha, for desktops that blend them.
Result CreateRenderTexture(platform::Device& device, int width, int height, OverlaySurfaces& set) {
    return device.CreateTexture(width, height, 1, platform::Usage::RenderTarget,
                                platform::Format::A8R8G8B8, set.texture);
}

// Needs set.surface, whose size and format it takes. The depth buffer asked for here is the one
// that the passes' depth clears work on.
Result CreateRenderToSurface(platform::Device& device, OverlaySurfaces& set) {
    const platform::SurfaceDesc& desc = set.surface->Desc();
    return device.CreateRenderToSurface(desc.width, desc.height, desc.format, true, platform::Format::D16,
                                        set.renderToSurface);
}

// Hands the result to made and not to a fixed member, since the car's set may need two such
// copies: systemSurface and unsoftened.
Result CreateSystemSurface(platform::Device& device, const OverlaySurfaces& set,
                           std::unique_ptr<platform::Surface>& made) {
    const platform::SurfaceDesc& desc = set.surface->Desc();
    return device.CreateOffscreenPlainSurface(desc.width, desc.height, platform::Format::A8R8G8B8,
                                              platform::Pool::SystemMemory, made);
}

// The surface pointer owns nothing and refers to the texture's level 0, so it is cleared before
// the texture goes. Half-built and empty sets are fine here.
void Release(OverlaySurfaces& set) {
    set.surface = nullptr;
    set.renderToSurface.reset();
    set.texture.reset();
    set.systemSurface.reset();
    set.unsoftened.reset();
}

}  // namespace

bool IsDeviceAcceptable(const platform::DeviceCaps& caps, platform::Format, platform::Format backBufferFormat,
                        bool, void*) {
    if (!platform::framework::CheckPostPixelShaderBlending(caps, backBufferFormat)) return false;
    // A pixel shader version below 1.1 does not refuse the device, it only turns the effects off:
    // 1.0 clears the flag, 1.1 and 2.0 leave it alone.
    if (caps.pixelShaderMajor < 1 || (caps.pixelShaderMajor == 1 && caps.pixelShaderMinor < 1))
        g_bUseEffects = 0;
    return true;
}

bool ModifyDeviceSettings(platform::framework::DeviceSettings& settings, const platform::DeviceCaps& caps,
                          void*) {
    if (!caps.hardwareTransformAndLight) settings.softwareVertexProcessing = true;
    if (g_bFirstDeviceSettings) {
        g_bFirstDeviceSettings = 0;
        if (!settings.hardware) platform::framework::ShowReferenceRasterizerWarning();
        InitScreenMetrics();
    }
    return true;
}

Result OnDeviceReset(platform::Device& device, void*) {
    if (Result result = g_WidgetResources.OnDeviceReset(device); Failed(result)) return result;
    // The editor's dialogs are laid out from the panel's top-left corner.
    if (widgets::CDialog* dialog = g_AnimationEditor.AnimationDialog()) {
        dialog->SetLocation(0, 0);
        dialog->SetSize(EDITOR_PANEL_WIDTH, 256);
    }
    // Set on reset and not on creation, so that each further reset sets the states again.
    models::SetDrawingStates(device);
    return Result::Ok;
}

Result OnDeviceCreated(platform::Device& device, void*) {
    if (Result result = g_WidgetResources.OnDeviceCreated(device); Failed(result)) return result;
    return models::CreateDrawingResources(device);
}

void OnDeviceLost(void*) { g_WidgetResources.OnDeviceLost(); }

void OnDeviceDestroyed(void*) {
    g_WidgetResources.OnDeviceDestroyed();
    // The model and its levels end with the device, and until a model is loaded again RenderFrame
    // draws no car.
    g_pCarModel.reset();
    ReleaseCarLevels();
    models::ReleaseDrawingResources();
}

namespace {

// One popup's four surfaces of the given size, cleared to white.
Result CreateSurfaceSet(platform::Device& device, int width, int height, OverlaySurfaces& set) {
    // A failure leaves the set half built; the caller must release it, as PanelSurfaces does.
    Result result = CreateRenderTexture(device, width, height, set);
    if (Failed(result)) return result;
    set.surface = set.texture->SurfaceLevel0();
    if (Failed(result = CreateRenderToSurface(device, set))) return result;
    if (Failed(result = CreateSystemSurface(device, set, set.systemSurface))) return result;
    // The scene opens on the system copy and not on the render target, so that the picture the
    // window shows starts out white.
    return ClearToWhite(device, *set.renderToSurface, *set.systemSurface);
}

}  // namespace

// Must run before the frame's passes, because PanelSurfaces chooses its set by this width.
void SizePanelForDialog() { g_nPanelWidth = IsEditorShown() ? EDITOR_PANEL_WIDTH : DASHBOARD_PANEL_WIDTH; }

OverlaySurfaces& CarStillSurfaces(platform::Device& device) {
    OverlaySurfaces& set = g_carStillSurfaces;
    // The scene object is made last, so its presence marks a complete set. While the car's own
    // surfaces are missing the set is returned empty, and callers must test renderToSurface.
    if (set.renderToSurface || !g_carSurfaces.surface || !g_carSurfaces.renderToSurface) return set;
    const platform::SurfaceDesc& desc = g_carSurfaces.surface->Desc();
    if (Failed(CreateRenderTexture(device, desc.width, desc.height, set))) {
        Release(set);
        return set;
    }
    set.surface = set.texture->SurfaceLevel0();
    if (Failed(CreateRenderToSurface(device, set))) Release(set);
    return set;
}

OverlaySurfaces& PanelSurfaces(platform::Device* device) {
    if (g_nPanelWidth != EDITOR_PANEL_WIDTH) return g_panelSurfaces;
    // A failed attempt is released whole, so the next call with a device tries again. With a null
    // device the set is returned as it stands, perhaps empty.
    if (!g_editorPanelSurfaces.systemSurface && device &&
        Failed(CreateSurfaceSet(*device, PanelDeviceWidth(), PanelDeviceHeight(), g_editorPanelSurfaces)))
        Release(g_editorPanelSurfaces);
    return g_editorPanelSurfaces;
}

Result CreateOverlaySurfaces(platform::Device& device) {
    // The width is the dashboard's constant and not g_nPanelWidth, so this set keeps the
    // dashboard's size even when it is rebuilt while the editor is open. The first failure returns
    // at once, and the caller releases what was already made.
    Result result = CreateRenderTexture(device, DeviceSide(DASHBOARD_PANEL_WIDTH, g_fPanelPixelScale),
                                        PanelDeviceHeight(), g_panelSurfaces);
    if (Failed(result)) return result;
    result = CreateRenderTexture(device, g_nCarWindowWidth, g_nCarWindowHeight, g_carSurfaces);
    if (Failed(result)) return result;
    g_panelSurfaces.surface = g_panelSurfaces.texture->SurfaceLevel0();
    g_carSurfaces.surface = g_carSurfaces.texture->SurfaceLevel0();
    if (Failed(result = CreateRenderToSurface(device, g_panelSurfaces))) return result;
    if (Failed(result = CreateRenderToSurface(device, g_carSurfaces))) return result;
    if (Failed(result = CreateSystemSurface(device, g_panelSurfaces, g_panelSurfaces.systemSurface))) return result;
    if (Failed(result = CreateSystemSurface(device, g_carSurfaces, g_carSurfaces.systemSurface))) return result;
    // The presence of this copy is what switches the softening on: EndCarPass and CarShownArea
    // test it, and without it the car's pixels go straight to the system copy.
    if (platform::HasCompositingManager() &&
        Failed(result = CreateSystemSurface(device, g_carSurfaces, g_carSurfaces.unsoftened)))
        return result;
    if (Failed(result = ClearToWhite(device, *g_panelSurfaces.renderToSurface, *g_panelSurfaces.systemSurface)))
        return result;
    return ClearToWhite(device, *g_carSurfaces.renderToSurface, *g_carSurfaces.systemSurface);
}

bool OverlaySurfacesFitScale() {
    const auto fits = [](const OverlaySurfaces& set, int width, int height) {
        // A set that was never made counts as fitting, so an unopened editor does not force a
        // rebuild every frame. The still car's set is not compared, since it takes its size from
        // the car's and is released with it.
        return !set.surface || (set.surface->Desc().width == width && set.surface->Desc().height == height);
    };
    return fits(g_carSurfaces, g_nCarWindowWidth, g_nCarWindowHeight) &&
           fits(g_panelSurfaces, DeviceSide(DASHBOARD_PANEL_WIDTH, g_fPanelPixelScale), PanelDeviceHeight()) &&
           fits(g_editorPanelSurfaces, DeviceSide(EDITOR_PANEL_WIDTH, g_fPanelPixelScale), PanelDeviceHeight());
}

// Afterwards the records of what was drawn no longer match any surface, so RenderFrame follows
// this with ResetRenderPasses.
void ReleaseOverlaySurfaces() {
    Release(g_carStillSurfaces);
    Release(g_editorPanelSurfaces);
    Release(g_panelSurfaces);
    Release(g_carSurfaces);
}

Result ClearToWhite(platform::Device& device, platform::RenderToSurface& renderToSurface,
                    platform::Surface& surface) {
    Result result = renderToSurface.BeginScene(surface);
    if (Failed(result)) return result;
    result = device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, WHITE, 1.0f, 0);
    // The scene is ended even when the clear failed, so that it does not stay open; the clear's
    // error is then the one reported.
    const Result ended = renderToSurface.EndScene();
    return Failed(result) ? result : ended;
}
