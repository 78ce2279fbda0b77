#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/display_watch.h"
#include "platform/process.h"
#include "platform/sdl_video.h"

namespace platform {

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    Uint32 flags = 0;
    if (icon == MessageBoxIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == MessageBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
    // A program asked to quit does not wait for a click.
    if (IsQuitRequested() || !StartVideo()) return;
    {
        TiedChildren tied;
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    }
    // The box's child notices a lost display; we only waited for it.
    CheckDisplay();
}

}  // namespace platform
