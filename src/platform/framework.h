// The application framework: it creates the rendering device on a device window of its
// own (never shown) and calls the program back around the device's life, keeps the
// timer, finds media files and holds the program's exit code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/result.h"
#include "platform/timer.h"

namespace platform::framework {

constexpr const char* DEVICE_WINDOW_TITLE = "Pomly Tarsel Viewer";

// Exit codes the framework sets when it fails; 0 otherwise.
enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_NO_DISPLAY = 2,
    EXIT_NO_COMPATIBLE_DEVICE = 3,
    EXIT_CREATING_DEVICE = 4,
    EXIT_CREATING_DEVICE_OBJECTS = 5,
    EXIT_RESETTING_DEVICE_OBJECTS = 6,
};

struct DeviceSettings {
    int adapterOrdinal = 0;
    bool hardware = true;
    bool softwareVertexProcessing = false;
    bool windowed = true;
    int backBufferWidth = 0, backBufferHeight = 0;
    Format adapterFormat = Format::X8R8G8B8;
    Format backBufferFormat = Format::X8R8G8B8;
};

using DeviceCreatedCallback = Result (*)(Device& device, void* context);
using DeviceResetCallback = Result (*)(Device& device, void* context);
using DeviceLostCallback = void (*)(void* context);
using DeviceDestroyedCallback = void (*)(void* context);
using DeviceAcceptableCallback = bool (*)(const DeviceCaps& caps, Format adapterFormat,
                                          Format backBufferFormat, bool windowed, void* context);
using ModifyDeviceSettingsCallback = bool (*)(DeviceSettings& settings, const DeviceCaps& caps,
                                              void* context);

void SetDeviceCallbacks(DeviceCreatedCallback created, DeviceResetCallback reset,
                        DeviceLostCallback lost, DeviceDestroyedCallback destroyed, void* context);

// Starts the window system. A program that the system started in the system's own folder
// (Windows does at login) works in the program's folder instead. A failure sets the exit
// code and is reported.
Result Init(bool parseCommandLine, bool handleDefaultHotkeys, bool showMessageBoxOnError,
            bool handleAltEnter);

// Creates the device window and the device, then calls the created and reset callbacks.
Result CreateDevice(int adapter, bool windowed, int width, int height,
                    DeviceAcceptableCallback acceptable, ModifyDeviceSettingsCallback modify,
                    void* context);

Device* GetDevice();

// Releases the device, calling the lost and destroyed callbacks first.
void Shutdown();

// Counted: each true stops, each false undoes one; the timer runs again at zero.
void Pause(bool pauseTime, bool pauseRendering);
double GetTime();
double GetElapsedTime();
// Replaces the timer's clock and starts the timer anew.
void SetClock(Clock clock);

// True when the device can blend into textures of this format.
bool CheckPostPixelShaderBlending(const DeviceCaps& caps, Format format);

void ShowReferenceRasterizerWarning();

// The full path of an existing file found near the working folder or the executable,
// "media" folders included.
std::optional<std::string> FindMediaFile(std::string_view name);

int GetExitCode();

}  // namespace platform::framework
