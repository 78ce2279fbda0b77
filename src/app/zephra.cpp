#include "app/zephra.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "animation/animation_files.h"
#include "animation/animation_system.h"
#include "animation/editor.h"
#include "app/car_detail.h"
#include "app/device_resources.h"
#include "app/frame_step.h"
#include "app/tray_menu.h"
#include "app/window_procedures.h"
#include "flight/flight_controller.h"
#include "flight/idle_car.h"
#include "flight/overlay.h"
#include "flight/saved_places.h"
#include "markup/toy_settings.h"
#include "markup/user_data.h"
#include "models/model.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_events.h"
#include "panel/panel_state.h"
#include "platform/framework.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/numlock.h"
#include "platform/places.h"
#include "platform/texture_prefetch.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "sound/sound_effects.h"
#include "terrain/terrain.h"
#include "widgets/skin.h"

namespace {

namespace framework = platform::framework;

// One toy per desktop: the lock is named after the display.
bool IsOnlyInstance() {
    const auto desktop = platform::GetDesktopName();
    // Without a desktop name the fixed suffix stands in, so all such runs share one lock.
    return platform::ClaimInstanceLock("-" + desktop.value_or("Win9x"));
}

platform::Window* CreatePopup(const char* name, platform::WindowProcedure procedure, bool takesFocus) {
    platform::WindowClass windowClass;
    windowClass.name = name;
    windowClass.procedure = procedure;
    windowClass.takesFocus = takesFocus;
    platform::Window* window =
        platform::CreatePopupWindow(windowClass, name, 187, 50, g_nCarWindowWidth, g_nCarWindowHeight);
    // Fully transparent at first: the popup shows only once a paint has set its real alpha, so no
    // empty window flashes up.
    if (window) platform::SetWindowAlpha(*window, 0);
    return window;
}

// The folder a data file is found in.
std::filesystem::path DataFolder(const char* name) {
    std::error_code error;
    return std::filesystem::absolute(platform::FindDataFile(name), error).parent_path();
}

// What no picture needs waits until the first frame is on screen, so that the car shows
// sooner: no sound can play before a frame or a message asks for one. The textures
// decoded ahead that the first frame did not take are dropped.
void FinishStartUp() {
    g_pSoundEffects = std::make_unique<CSoundEffects>(g_pCarWindow);
    platform::EndTexturePrefetch();
}

void RunMessageLoop() {
    platform::Message message;
    bool drawn = false, finished = false;
    while (message.type != platform::MessageType::Quit && !g_bQuit) {
        if (platform::PeekMessage(message)) {
            platform::DispatchMessage(message);
            // A paint shows a picture already drawn (another window may have uncovered the
            // popup); anything else may start something.
            if (message.type != platform::MessageType::Paint) WakeFrames();
            continue;
        }
        if (ServeTray()) {
            WakeFrames();
            continue;
        }
        // The first frame's paints went out with the messages above.
        if (drawn && !finished) {
            FinishStartUp();
            finished = true;
        }
        drawn = FrameStep() || drawn;
        // The frame test alone would spin a whole core; wait for input or the next frame.
        platform::WaitMessage(SecondsUntilNextFrame());
    }
}

// Loads a model into the slot, replacing what it held; a failed model is dropped.
bool LoadModel(std::unique_ptr<models::CModel>& slot, const char* fileName) {
    slot = std::make_unique<models::CModel>();
    if (Succeeded(slot->Load(platform::FindDataFile(fileName)))) return true;
    slot.reset();
    return false;
}

// The car's size and where the user left the car and the panel, as the last run ended;
// the camera must be aimed.
void RestoreToySettings() {
    const ToySettings settings = LoadToySettings();
    if (settings.smallerCar) ChooseCarSize(true);
    if (settings.car) RestoreParkedCarPlace({settings.car->x, settings.car->y});
    if (settings.panel) RestorePanelPlace({settings.panel->x, settings.panel->y});
    ChooseHideUnderFullScreen(settings.hideUnderFullScreen);
}

void SaveToySettingsAtExit() {
    const platform::Point car = ParkedCarPlace();
    SaveToySettings({g_bSmallerCar != 0, ScreenPlace{car.x, car.y},
                     ScreenPlace{int(std::lround(g_fPanelX)), int(std::lround(g_fPanelY))},
                     g_bHideUnderFullScreen != 0});
}

int Shutdown() {
    StopTray();
    platform::EndTexturePrefetch();
    SaveUserData();
    SaveToySettingsAtExit();
    platform::RestoreNumLock();
    SetUserDataControls(nullptr);
    g_pPanelState.reset();
    g_pCarModel.reset();
    ReleaseCarLevels();
    g_pPathModel.reset();
    g_pLogoModel.reset();
    g_pHorizonModel.reset();
    g_pSoundEffects.reset();
    g_pTerrain.reset();
    g_pAnimationSystem.reset();
    g_pFlightController.reset();
    DestroyDialogs();
    ReleaseOverlaySurfaces();
    return framework::GetExitCode();
}

}  // namespace

int RunZephra() {
    if (!IsOnlyInstance()) return framework::GetExitCode();
    std::srand(unsigned(std::time(nullptr)));
    // The car's textures and the skins are decoded while the window system and the device start.
    platform::PrefetchTextures({DataFolder("zephra_6.X"), DataFolder(widgets::SKIN_TEXTURE_FILES[0])});
    framework::SetDeviceCallbacks(OnDeviceCreated, OnDeviceReset, OnDeviceLost, OnDeviceDestroyed, nullptr);
    if (Failed(framework::Init(false, false, true, true))) return framework::GetExitCode();
    if (Failed(framework::CreateDevice(0, true, 200, 200, IsDeviceAcceptable, ModifyDeviceSettings, nullptr)))
        return framework::GetExitCode();

    platform::Device& device = *framework::GetDevice();
    // Without its pictures neither popup could show anything.
    if (Failed(CreateOverlaySurfaces(device)) ||
        Failed(ClearToWhite(device, *g_carSurfaces.renderToSurface, *g_carSurfaces.surface)) ||
        Failed(ClearToWhite(device, *g_panelSurfaces.renderToSurface, *g_panelSurfaces.surface))) {
        platform::ShowMessageBox("Could not create the popups' pictures", "Error", platform::MessageBoxIcon::None);
        return Shutdown();
    }

    g_pPanelWindow = CreatePopup("Kivo", PanelWindowProcedure, true);
    if (!g_pPanelWindow) return 0;
    // The car only takes the mouse; the keys belong to the panel.
    g_pCarWindow = CreatePopup("Tarsel", CarWindowProcedure, false);
    if (!g_pCarWindow) return 0;
    PlaceWindows();
    StartFrameClock();
    g_mWorld = platform::Matrix{};
    FillBoneTable();
    CreateDialogs();
    g_pPanelState = std::make_unique<CPanelState>();
    g_pPanelState->CreateMailPage(*PanelDialog());
    SetUserDataControls(g_pPanelState.get());
    g_pTerrain = std::make_unique<CTerrain>();
    g_pAnimationSystem = std::make_unique<CAnimationSystem>();
    g_pAnimationSystem->SetEditor(&g_AnimationEditor);
    g_pFlightController = std::make_unique<CFlightController>();
    if (!LoadModel(g_pCarModel, "zephra_6.X")) {
        platform::ShowMessageBox("Could not load .x file", "Error", platform::MessageBoxIcon::None);
        return Shutdown();
    }
    LoadModel(g_pPathModel, "Z_zephra_path.X");
    LoadModel(g_pLogoModel, "POMLY_LOGO.x");
    LoadModel(g_pHorizonModel, "horizon.X");
    LoadUserData();
    g_pTerrain->Load(g_nTerrain, {g_vEye, g_fNearPlane, g_fAspect});
    ResetTrackball();
    LoadStartupFile(*g_pAnimationSystem);
    AimCamera();
    RestoreToySettings();

    platform::SwitchNumLockOn();
    StartTray();
    RunMessageLoop();
    return Shutdown();
}
