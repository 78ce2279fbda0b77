// The framework's window system on WGL: the device window is a plain hidden window whose
// pixel format carries an OpenGL 3.3 core context.
#include "platform/framework_backend.h"

#include <windows.h>

// The GL types first: the WGL names are declared with them.
#include "gl_loader.h"

#include <GL/wglext.h>

#include <filesystem>
#include <optional>

#include "platform/framework.h"
#include "platform/places.h"
#include "platform/process.h"

namespace platform::framework::backend {
namespace {

HWND g_deviceWindow = nullptr;
HDC g_deviceDc = nullptr;
HGLRC g_context = nullptr;

constexpr const wchar_t* DEVICE_WINDOW_CLASS = L"ZephraDevice";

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
        const int attributes[] = {
            WGL_CONTEXT_MAJOR_VERSION_ARB,    3, WGL_CONTEXT_MINOR_VERSION_ARB, 3, WGL_CONTEXT_PROFILE_MASK_ARB,
            WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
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

int StartSystem() {
    CatchQuitSignals();
    LeaveTheSystemFolders();
    return EXIT_OK;
}

void DestroyDeviceWindow() {
    SetContextAlive(false);
    wglMakeCurrent(nullptr, nullptr);
    if (g_context) wglDeleteContext(g_context);
    if (g_deviceDc) ReleaseDC(g_deviceWindow, g_deviceDc);
    if (g_deviceWindow) DestroyWindow(g_deviceWindow);
    g_context = nullptr;
    g_deviceDc = nullptr;
    g_deviceWindow = nullptr;
}

bool OpenDeviceWindow(int width, int height) {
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
    g_deviceWindow = CreateWindowExW(0, DEVICE_WINDOW_CLASS, L"Pomly Tarsel Viewer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                     CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                     nullptr, instance, nullptr);
    if (!g_deviceWindow) return false;
    g_deviceDc = GetDC(g_deviceWindow);
    if (!g_deviceDc || !SetGlPixelFormat(g_deviceDc)) return false;
    g_context = CreateCoreContext(g_deviceDc);
    if (!g_context || !LoadGlFunctions()) return false;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) return false;
    SetContextAlive(true);
    return true;
}

}  // namespace platform::framework::backend
