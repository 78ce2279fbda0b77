#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl_video.h"

namespace platform {

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    Uint32 flags = 0;
    if (icon == MessageBoxIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == MessageBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
    if (StartVideo()) SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}

}  // namespace platform
