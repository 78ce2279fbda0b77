// The framework's device, callbacks, timer, media search and exit code, the same on every
// backend; the window system's part is the backend's (framework_backend.h).
#include "platform/framework.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/framework_backend.h"
#include "platform/gl_api.h"
#include "platform/message_box.h"
#include "platform/places.h"

namespace platform::framework {
namespace {

// The functions are plain pointers, so the one context pointer is what carries the program's own
// data into them. Each is tested for null before its call, so a program may register only some of
// them.
struct Callbacks {
    DeviceCreatedCallback created = nullptr;
    DeviceResetCallback reset = nullptr;
    DeviceLostCallback lost = nullptr;
    DeviceDestroyedCallback destroyed = nullptr;
    void* context = nullptr;
};

struct State {
    Callbacks callbacks;
    bool initialised = false;
    bool messageBoxes = true;
    // Written only on failure: a later success leaves an earlier failure's code standing.
    int exitCode = EXIT_OK;
    std::unique_ptr<Device> device;
    // True once the created callback has succeeded or there was none to call; it tells Shutdown()
    // whether the lost and destroyed callbacks are due.
    bool deviceObjectsCreated = false;
    Timer timer;
    int pauseCount = 0;
};

// The single state behind every function here, built on first use, so it does not depend on the
// order in which static objects of other files are initialised.
State& Framework() {
    static State state;
    return state;
}

// Records the code, then reports the text in a box or on standard error. Until Init() stores the
// program's choice, messageBoxes is true and a box is used.
void Fail(int exitCode, const char* text) {
    State& state = Framework();
    state.exitCode = exitCode;
    if (state.messageBoxes)
        ShowMessageBox(text, DEVICE_WINDOW_TITLE, MessageBoxIcon::Error);
    else
        std::fprintf(stderr, "%s: %s\n", DEVICE_WINDOW_TITLE, text);
}

DeviceCaps ReadCaps() {
    // Software rasterisers such as llvmpipe are full devices for what the toy draws.
    DeviceCaps caps;
    // Starts at 0 because a failed query leaves the variable untouched; the caps then report no
    // pixel shader support.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // GLSL 3.30 offers everything shader model 3 does.
    caps.pixelShaderMajor = major >= 3 ? 3 : 0;
    caps.pixelShaderMinor = 0;
    return caps;
}

// Paths are UTF-8 inside the program, whatever the system's own encoding of them.
std::filesystem::path PathFromUtf8(std::string_view text) {
    // The char8_t constructor makes the path read the bytes as UTF-8; from plain char it would
    // assume the system's narrow encoding.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

void SetDeviceCallbacks(DeviceCreatedCallback created, DeviceResetCallback reset, DeviceLostCallback lost,
                        DeviceDestroyedCallback destroyed, void* context) {
    Framework().callbacks = {created, reset, lost, destroyed, context};
}

Result Init(bool, bool, bool showMessageBoxOnError, bool) {
    State& state = Framework();
    state.messageBoxes = showMessageBoxOnError;
    // The backend has already said why it failed, so only the exit code is kept here and Fail() is
    // not called.
    if (const int failure = backend::StartSystem(); failure != EXIT_OK) {
        state.exitCode = failure;
        return Result::NotAvailable;
    }
    state.initialised = true;
    return Result::Ok;
}

// Opens the window, reads the caps, asks the program's two checks, then makes the device and runs
// the created and reset callbacks. Each failure undoes just what was built by then and sets its
// own exit code.
Result CreateDevice(int adapter, bool windowed, int width, int height, DeviceAcceptableCallback acceptable,
                    ModifyDeviceSettingsCallback modify, void* context) {
    State& state = Framework();
    if (!state.initialised) return Result::InvalidCall;
    if (!backend::OpenDeviceWindow(width, height)) {
        backend::DestroyDeviceWindow();
        Fail(EXIT_NO_COMPATIBLE_DEVICE, "Could not find a device that supports OpenGL 3.3.");
        return Result::NotAvailable;
    }
    // Reads from the current context, so it must follow OpenDeviceWindow().
    const DeviceCaps caps = ReadCaps();
    DeviceSettings settings;
    settings.adapterOrdinal = adapter;
    settings.windowed = windowed;
    settings.backBufferWidth = width;
    settings.backBufferHeight = height;
    // Both checks run before the device exists, so a refusal has only the window to take down.
    if (acceptable && !acceptable(caps, settings.adapterFormat, settings.backBufferFormat, windowed, context)) {
        backend::DestroyDeviceWindow();
        Fail(EXIT_NO_COMPATIBLE_DEVICE, "Could not find a device that the program accepts.");
        return Result::NotAvailable;
    }
    if (modify && !modify(settings, caps, context)) {
        backend::DestroyDeviceWindow();
        Fail(EXIT_CREATING_DEVICE, "The program rejected the device settings.");
        return Result::Fail;
    }
    // Stored before the callbacks run, so that GetDevice() already works inside them.
    state.device = std::make_unique<Device>(caps);
    const Callbacks& callbacks = state.callbacks;
    if (callbacks.created && Failed(callbacks.created(*state.device, callbacks.context))) {
        Fail(EXIT_CREATING_DEVICE_OBJECTS, "Could not create the device objects. A media file may be missing.");
        // deviceObjectsCreated is still false here, so this releases the device without calling
        // lost or destroyed.
        Shutdown();
        return Result::Fail;
    }
    state.deviceObjectsCreated = true;
    if (callbacks.reset && Failed(callbacks.reset(*state.device, callbacks.context))) {
        Fail(EXIT_RESETTING_DEVICE_OBJECTS, "Could not reset the device objects.");
        // The created callback has succeeded by now, so this does call lost and destroyed before
        // the device goes.
        Shutdown();
        return Result::Fail;
    }
    return Result::Ok;
}

Device* GetDevice() { return Framework().device.get(); }

// Undoes CreateDevice() in reverse: callbacks, device, then the window with its context, which
// must go last so that GL objects can still be deleted. A second call finds no device and runs no
// callback again.
void Shutdown() {
    State& state = Framework();
    if (state.device) {
        const Callbacks& callbacks = state.callbacks;
        if (state.deviceObjectsCreated) {
            if (callbacks.lost) callbacks.lost(callbacks.context);
            if (callbacks.destroyed) callbacks.destroyed(callbacks.context);
        }
        state.deviceObjectsCreated = false;
        state.device.reset();
    }
    backend::DestroyDeviceWindow();
}

void Pause(bool pauseTime, bool) {
    State& state = Framework();
    state.pauseCount += pauseTime ? 1 : -1;
    // A surplus false is dropped, so it cannot cancel a later true. For example true, true, false
    // leaves 1 and the timer stopped; one more false gives 0 and starts it.
    if (state.pauseCount < 0) state.pauseCount = 0;
    if (state.pauseCount > 0)
        state.timer.Stop();
    else
        state.timer.Start();
}

double GetTime() { return Framework().timer.AbsoluteTime(); }

double GetElapsedTime() { return Framework().timer.ElapsedTime(); }

void SetClock(Clock clock) { Framework().timer = Timer(clock); }

bool CheckPostPixelShaderBlending(const DeviceCaps& caps, Format format) {
    // D16 is a depth format, with no colour to blend into, so it is refused whatever the caps say.
    return caps.postPixelShaderBlending && format != Format::D16;
}

void ShowReferenceRasterizerWarning() {
    ShowMessageBox("This program is running on a slow reference rasteriser; it may draw very slowly.",
                   DEVICE_WINDOW_TITLE, MessageBoxIcon::Warning);
}

// Tries the working folder and its two parents, then the program's folder and its two parents,
// each directly and then in its "media" folder; the first regular file wins. From /a/b/c the order
// begins /a/b/c/name, /a/b/c/media/name, /a/b/name. An absolute name replaces the base when
// joined, so it is tested as it stands.
std::optional<std::string> FindMediaFile(std::string_view name) {
    namespace fs = std::filesystem;
    if (name.empty()) return std::nullopt;
    // The error_code overloads keep the search from throwing on file system errors: an unreadable
    // working folder is left out, and a candidate that cannot be examined counts as absent.
    std::error_code error;
    std::vector<fs::path> bases;
    const fs::path working = fs::current_path(error);
    if (!error) bases.insert(bases.end(), {working, working.parent_path(), working.parent_path().parent_path()});
    if (const std::optional<fs::path> folder = ProgramFolder())
        bases.insert(bases.end(), {*folder, folder->parent_path(), folder->parent_path().parent_path()});
    const fs::path file = PathFromUtf8(name);
    for (const fs::path& base : bases)
        for (const fs::path& candidate : {base / file, base / "media" / file})
            if (fs::is_regular_file(candidate, error))
                return Utf8FromPath(fs::absolute(candidate, error).lexically_normal());
    return std::nullopt;
}

int GetExitCode() { return Framework().exitCode; }

}  // namespace platform::framework
