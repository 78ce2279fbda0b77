/*
 * Brings up the display, then a hidden SDL window with an OpenGL 3.3 core context and a device on
 * top, and tells the program about the stages through callbacks. One static State holds all of it.
 * Init has to succeed before CreateDevice, and the callbacks must be registered by then, since
 * CreateDevice calls them on its way. Shutdown calls the closing callbacks while the context still
 * exists, then takes everything down. Failures leave an exit code for GetExitCode.
 */
#include "platform/framework.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/display_watch.h"
#include "platform/message_box.h"
#include "platform/places.h"
#include "sdl_video.h"

namespace platform::framework {
namespace {

// Any of the four functions may be null and is then skipped; context is passed along to each of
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
    int exitCode = EXIT_OK;
    SDL_Window* deviceWindow = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Device> device;
    // Set once the created callback has succeeded or is absent; Shutdown calls lost and destroyed
    // only if it is set.
    bool deviceObjectsCreated = false;
    Timer timer;
    int pauseCount = 0;
};

// Built on the first call, so it does not depend on the order in which statics of different files
// are initialised.
State& Framework() {
    static State state;
    return state;
}

// Records the exit code and reports the text in the way that Init was asked to.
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
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // GLSL 3.30 offers everything shader model 3 does.
    caps.pixelShaderMajor = major >= 3 ? 3 : 0;
    caps.pixelShaderMinor = 0;
    return caps;
}

void ForgetContext() { SetContextAlive(false); }

// Copes with a half-finished OpenDeviceWindow and with repeated calls: null handles are skipped,
// and both are null afterwards.
void DestroyDeviceWindow() {
    State& state = Framework();
    SetContextAlive(false);
    if (state.context) SDL_GL_DeleteContext(state.context);
    if (state.deviceWindow) SDL_DestroyWindow(state.deviceWindow);
    state.context = nullptr;
    state.deviceWindow = nullptr;
}

// On failure, whatever was made so far stays in the State, and the caller has to clear it with
// DestroyDeviceWindow.
bool OpenDeviceWindow(int width, int height) {
    State& state = Framework();
    // Mesa's software rasteriser hands every small frame to a thread per core, which costs
    // a desktop toy three times the processor time of drawing on this thread. A user's
    // own setting wins.
    setenv("LP_NUM_THREADS", "0", 0);
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    state.deviceWindow = SDL_CreateWindow(DEVICE_WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!state.deviceWindow) return false;
    state.context = SDL_GL_CreateContext(state.deviceWindow);
    if (!state.context) return false;
    // epoxy_gl_version gives ten times the major version plus the minor, so 33 means 3.3. It asks
    // the current context, which is why MakeCurrent comes first.
    if (SDL_GL_MakeCurrent(state.deviceWindow, state.context) != 0 || epoxy_gl_version() < 33) return false;
    SetContextAlive(true);
    // Runs before the destructors of objects made before the device, should the process
    // end without a shutdown (the X server going away ends it from inside Xlib).
    static bool forgetAtExit = false;
    // Registered once per process, however often a device is opened; a failed registration is
    // tried again the next time.
    if (!forgetAtExit) forgetAtExit = std::atexit(ForgetContext) == 0;
    return true;
}

}  // namespace

void SetDeviceCallbacks(DeviceCreatedCallback created, DeviceResetCallback reset,
                        DeviceLostCallback lost, DeviceDestroyedCallback destroyed, void* context) {
    Framework().callbacks = {created, reset, lost, destroyed, context};
}

// Only the third argument has an effect here. After a failure initialised stays false, so
// CreateDevice answers InvalidCall.
Result Init(bool, bool, bool showMessageBoxOnError, bool) {
    State& state = Framework();
    state.messageBoxes = showMessageBoxOnError;
    CatchDisplayLoss(DEVICE_WINDOW_TITLE, EXIT_NO_DISPLAY);
    if (!StartVideo()) {
        // No message box can show without a display: the text goes to standard error.
        state.exitCode = EXIT_NO_DISPLAY;
        std::fprintf(stderr, "%s: Could not open the display (%s). Set DISPLAY to a running X server.\n",
                     DEVICE_WINDOW_TITLE, SDL_GetError());
        return Result::NotAvailable;
    }
    OpenDisplayWatch();
    state.initialised = true;
    return Result::Ok;
}

// The context has to be current before the capabilities can be read, so the window opens first and
// is destroyed again if acceptable or modify refuses. Their context argument is separate from the
// one registered with SetDeviceCallbacks.
Result CreateDevice(int adapter, bool windowed, int width, int height,
                    DeviceAcceptableCallback acceptable, ModifyDeviceSettingsCallback modify,
                    void* context) {
    State& state = Framework();
    if (!state.initialised) return Result::InvalidCall;
    if (!OpenDeviceWindow(width, height)) {
        DestroyDeviceWindow();
        Fail(EXIT_NO_COMPATIBLE_DEVICE, "Could not find a device that supports OpenGL 3.3.");
        return Result::NotAvailable;
    }
    const DeviceCaps caps = ReadCaps();
    DeviceSettings settings;
    settings.adapterOrdinal = adapter;
    settings.windowed = windowed;
    settings.backBufferWidth = width;
    settings.backBufferHeight = height;
    if (acceptable && !acceptable(caps, settings.adapterFormat, settings.backBufferFormat, windowed, context)) {
        DestroyDeviceWindow();
        Fail(EXIT_NO_COMPATIBLE_DEVICE, "Could not find a device that the program accepts.");
        return Result::NotAvailable;
    }
    if (modify && !modify(settings, caps, context)) {
        DestroyDeviceWindow();
        Fail(EXIT_CREATING_DEVICE, "The program rejected the device settings.");
        return Result::Fail;
    }
    state.device = std::make_unique<Device>(caps);
    const Callbacks& callbacks = state.callbacks;
    // If this fails, Shutdown removes the device and the window but calls neither lost nor
    // destroyed, because deviceObjectsCreated is still false.
    if (callbacks.created && Failed(callbacks.created(*state.device, callbacks.context))) {
        Fail(EXIT_CREATING_DEVICE_OBJECTS, "Could not create the device objects. A media file may be missing.");
        Shutdown();
        return Result::Fail;
    }
    // Set before the reset callback, so that a failure there still makes Shutdown call lost and
    // destroyed for the objects already created.
    state.deviceObjectsCreated = true;
    if (callbacks.reset && Failed(callbacks.reset(*state.device, callbacks.context))) {
        Fail(EXIT_RESETTING_DEVICE_OBJECTS, "Could not reset the device objects.");
        Shutdown();
        return Result::Fail;
    }
    return Result::Ok;
}

// Null until CreateDevice has made the device and again after Shutdown; the created and reset
// callbacks can already use it.
Device* GetDevice() { return Framework().device.get(); }

// Calls lost before destroyed, both while the device and its context still exist, and only then
// frees the device and the window. A second call finds nothing left to release, and the exit code
// is kept.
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
    DestroyDeviceWindow();
}

// Counts nested pauses: after two calls with true, the timer starts again only at the second call
// with false. A surplus resume is held at zero, so it cannot cancel a later pause.
void Pause(bool pauseTime, bool) {
    State& state = Framework();
    state.pauseCount += pauseTime ? 1 : -1;
    if (state.pauseCount < 0) state.pauseCount = 0;
    if (state.pauseCount > 0)
        state.timer.Stop();
    else
        state.timer.Start();
}

double GetTime() { return Framework().timer.AbsoluteTime(); }

double GetElapsedTime() { return Framework().timer.ElapsedTime(); }

// Puts a new Timer in place of the old one, so nothing the old one had measured carries over.
void SetClock(Clock clock) { Framework().timer = Timer(clock); }

// D16 is a depth format, not a colour one, so it is refused whatever the capabilities say.
bool CheckPostPixelShaderBlending(const DeviceCaps& caps, Format format) {
    return caps.postPixelShaderBlending && format != Format::D16;
}

void ShowReferenceRasterizerWarning() {
    ShowMessageBox("This program is running on a slow reference rasteriser; it may draw very slowly.",
                   DEVICE_WINDOW_TITLE, MessageBoxIcon::Warning);
}

// Looks in the working folder, its parent and grandparent, then in the same three for the
// program's folder, and in each tries the name itself before media/name. From /w/x/y the order is
// /w/x/y, /w/x, /w. The first regular file wins and comes back as an absolute path.
std::optional<std::string> FindMediaFile(std::string_view name) {
    namespace fs = std::filesystem;
    if (name.empty()) return std::nullopt;
    std::error_code error;
    std::vector<fs::path> bases;
    const fs::path working = fs::current_path(error);
    // If the working folder cannot be determined, for instance because it was deleted, the search
    // goes on with the program's folder.
    if (!error) bases.insert(bases.end(), {working, working.parent_path(), working.parent_path().parent_path()});
    if (const std::optional<fs::path> folder = ProgramFolder())
        bases.insert(bases.end(), {*folder, folder->parent_path(), folder->parent_path().parent_path()});
    // An absolute name replaces the base when the paths are joined, so it is found as it stands.
    for (const fs::path& base : bases)
        for (const fs::path& candidate : {base / name, base / "media" / name})
            if (fs::is_regular_file(candidate, error)) return fs::absolute(candidate, error).lexically_normal().string();
    return std::nullopt;
}

// EXIT_OK until something fails; a later success does not reset it.
int GetExitCode() { return Framework().exitCode; }

}  // namespace platform::framework
