// The framework over WGL: the device window is a plain hidden window whose pixel format
// carries an OpenGL 3.3 core context.
#include "platform/framework.h"

#include <windows.h>

// The GL types first: the WGL names are declared with them.
#include "gl_loader.h"
#include <GL/wglext.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/places.h"
#include "platform/process.h"
#include "wide_text.h"

namespace platform::framework {
namespace {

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
    HWND deviceWindow = nullptr;
    HDC deviceDc = nullptr;
    HGLRC context = nullptr;
    std::unique_ptr<Device> device;
    bool deviceObjectsCreated = false;
    Timer timer;
    int pauseCount = 0;
};

State& Framework() {
    static State state;
    return state;
}

constexpr const wchar_t* DEVICE_WINDOW_CLASS = L"ZephraDevice";

void Fail(int exitCode, const char* text) {
    State& state = Framework();
    state.exitCode = exitCode;
    if (state.messageBoxes)
        ShowMessageBox(text, DEVICE_WINDOW_TITLE, MessageBoxIcon::Error);
    else
        std::fprintf(stderr, "%s: %s\n", DEVICE_WINDOW_TITLE, text);
}

DeviceCaps ReadCaps() {
    DeviceCaps caps;
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // GLSL 3.30 offers everything shader model 3 does.
    caps.pixelShaderMajor = major >= 3 ? 3 : 0;
    caps.pixelShaderMinor = 0;
    return caps;
}

void DestroyDeviceWindow() {
    State& state = Framework();
    SetContextAlive(false);
    wglMakeCurrent(nullptr, nullptr);
    if (state.context) wglDeleteContext(state.context);
    if (state.deviceDc) ReleaseDC(state.deviceWindow, state.deviceDc);
    if (state.deviceWindow) DestroyWindow(state.deviceWindow);
    state.context = nullptr;
    state.deviceDc = nullptr;
    state.deviceWindow = nullptr;
}

bool SetGlPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cDepthBits = 24;
    wanted.cStencilBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &wanted);
    return format != 0 && SetPixelFormat(dc, format, &wanted);
}

// A core context needs wglCreateContextAttribsARB, which only a current context can look
// up: a legacy one is made first and dropped once the real one is current.
HGLRC CreateCoreContext(HDC dc) {
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) {
        if (legacy) wglDeleteContext(legacy);
        return nullptr;
    }
    const auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    HGLRC core = nullptr;
    if (createContextAttribs) {
        const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                                  WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
        core = createContextAttribs(dc, nullptr, attributes);
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (core && !wglMakeCurrent(dc, core)) {
        wglDeleteContext(core);
        core = nullptr;
    }
    return core;
}

bool OpenDeviceWindow(int width, int height) {
    State& state = Framework();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = DEVICE_WINDOW_CLASS;
    static const bool registered = RegisterClassExW(&windowClass) != 0;
    if (!registered) return false;
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    state.deviceWindow = CreateWindowExW(0, DEVICE_WINDOW_CLASS, L"Pomly Tarsel Viewer", WS_OVERLAPPEDWINDOW,
                                         CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                         frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!state.deviceWindow) return false;
    state.deviceDc = GetDC(state.deviceWindow);
    if (!state.deviceDc || !SetGlPixelFormat(state.deviceDc)) return false;
    state.context = CreateCoreContext(state.deviceDc);
    if (!state.context || !LoadGlFunctions()) return false;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) return false;
    SetContextAlive(true);
    return true;
}

// The same folder by its volume and file index, whatever names lead to it.
bool IsSameFolder(const wchar_t* a, const wchar_t* b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const wchar_t* folders[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        HANDLE folder = CreateFileW(folders[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE) return false;
        const bool known = GetFileInformationByHandle(folder, &info[i]);
        CloseHandle(folder);
        if (!known) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Windows starts the Run key's commands at login in its own folder, which holds none of the
// toy's files and is no place for its settings or pictures: the toy then works in its own
// folder, as when the start menu's shortcut starts it.
void LeaveTheSystemFolders() {
    wchar_t working[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, working);
    if (length == 0 || length >= MAX_PATH) return;
    bool inSystem = false;
    for (UINT(WINAPI * folderOf)(LPWSTR, UINT) : {GetSystemDirectoryW, GetWindowsDirectoryW}) {
        wchar_t folder[MAX_PATH];
        const UINT folderLength = folderOf(folder, MAX_PATH);
        inSystem = inSystem || (folderLength > 0 && folderLength < MAX_PATH && IsSameFolder(working, folder));
    }
    const std::optional<std::filesystem::path> program = ProgramFolder();
    if (inSystem && program) SetCurrentDirectoryW(program->c_str());
}

}  // namespace

void SetDeviceCallbacks(DeviceCreatedCallback created, DeviceResetCallback reset,
                        DeviceLostCallback lost, DeviceDestroyedCallback destroyed, void* context) {
    Framework().callbacks = {created, reset, lost, destroyed, context};
}

Result Init(bool, bool, bool showMessageBoxOnError, bool) {
    CatchQuitSignals();
    State& state = Framework();
    state.messageBoxes = showMessageBoxOnError;
    LeaveTheSystemFolders();
    state.initialised = true;
    return Result::Ok;
}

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
    if (callbacks.created && Failed(callbacks.created(*state.device, callbacks.context))) {
        Fail(EXIT_CREATING_DEVICE_OBJECTS, "Could not create the device objects. A media file may be missing.");
        Shutdown();
        return Result::Fail;
    }
    state.deviceObjectsCreated = true;
    if (callbacks.reset && Failed(callbacks.reset(*state.device, callbacks.context))) {
        Fail(EXIT_RESETTING_DEVICE_OBJECTS, "Could not reset the device objects.");
        Shutdown();
        return Result::Fail;
    }
    return Result::Ok;
}

Device* GetDevice() { return Framework().device.get(); }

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

void SetClock(Clock clock) { Framework().timer = Timer(clock); }

bool CheckPostPixelShaderBlending(const DeviceCaps& caps, Format format) {
    return caps.postPixelShaderBlending && format != Format::D16;
}

void ShowReferenceRasterizerWarning() {
    ShowMessageBox("This program is running on a slow reference rasteriser; it may draw very slowly.",
                   DEVICE_WINDOW_TITLE, MessageBoxIcon::Warning);
}

std::optional<std::string> FindMediaFile(std::string_view name) {
    namespace fs = std::filesystem;
    if (name.empty()) return std::nullopt;
    std::error_code error;
    std::vector<fs::path> bases;
    const fs::path working = fs::current_path(error);
    if (!error) bases.insert(bases.end(), {working, working.parent_path(), working.parent_path().parent_path()});
    std::wstring executable(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, executable.data(), DWORD(executable.size()))) == executable.size())
        executable.resize(executable.size() * 2);
    if (length > 0) {
        executable.resize(length);
        const fs::path folder = fs::path(executable).parent_path();
        bases.insert(bases.end(), {folder, folder.parent_path(), folder.parent_path().parent_path()});
    }
    const fs::path file(Widen(name));
    for (const fs::path& base : bases)
        for (const fs::path& candidate : {base / file, base / "media" / file})
            if (fs::is_regular_file(candidate, error))
                return Narrow(fs::absolute(candidate, error).lexically_normal().wstring());
    return std::nullopt;
}

int GetExitCode() { return Framework().exitCode; }

}  // namespace platform::framework
