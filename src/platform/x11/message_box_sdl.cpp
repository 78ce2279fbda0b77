#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/display_watch.h"
#include "platform/process.h"
#include "sdl_video.h"

namespace platform::x11 {

namespace {

Uint32 IconFlags(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::None: break;
    }
    return 0;
}

}  // namespace

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    const Uint32 flags = IconFlags(icon);
    // A program asked to quit does not wait for a click.
    if (IsQuitRequested() || !StartVideo()) return;
    {
        TiedChildren tied;
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    }
    // The box's child notices a lost display; we only waited for it.
    CheckDisplay();
}

int AskMessageBox(const char* text, const char* caption, MessageBoxIcon icon, const std::vector<std::string>& buttons) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    const int last = int(buttons.size()) - 1;
    if (last < 0 || IsQuitRequested() || !StartVideo()) return std::max(last, 0);
    std::vector<SDL_MessageBoxButtonData> data;
    for (int i = 0; i <= last; ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == last) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, i, buttons[size_t(i)].c_str()});
    }
    const SDL_MessageBoxData box{IconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, nullptr, caption, text,
                                 int(data.size()), data.data(), nullptr};
    int pressed = -1;
    bool shown = false;
    {
        TiedChildren tied;
        shown = SDL_ShowMessageBox(&box, &pressed) == 0;
    }
    CheckDisplay();
    if (!shown || IsQuitRequested() || pressed < 0 || pressed > last) return last;
    return pressed;
}

}  // namespace platform::x11
