// Message boxes on Wayland through zenity, which draws them there itself; SDL's own need
// an X display. Each text goes to standard error first, as on X11.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "driver_wayland.h"
#include "helper_program_posix.h"
#include "platform/process.h"

namespace platform::wayland {

namespace {

std::string Kind(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Warning: return "--warning";
    case MessageBoxIcon::Error: return "--error";
    default: return "--info";
    }
}

}  // namespace

void ShowMessageBox(const char* text, const char* caption, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (IsQuitRequested()) return;
    std::string output;
    int status = 0;
    TiedChildren tied;
    RunHelper({"zenity", Kind(icon), "--no-markup", std::string("--title=") + caption, std::string("--text=") + text},
              output, status);
}

// zenity's question has two buttons of its own, the first (OK) pressed by Return and the
// last (Cancel) by Esc; the ones between are its extra buttons, which answer with their
// labels.
int AskMessageBox(const char* text, const char* caption, MessageBoxIcon, const std::vector<std::string>& buttons) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    const int last = int(buttons.size()) - 1;
    if (last < 0 || IsQuitRequested()) return std::max(last, 0);
    std::string output;
    int status = 0;
    TiedChildren tied;
    if (last == 0) {
        RunHelper({"zenity", "--info", "--no-markup", std::string("--title=") + caption, std::string("--text=") + text,
                   "--ok-label=" + buttons.front()},
                  output, status);
        return 0;
    }
    std::vector<std::string> args{"zenity",
                                  "--question",
                                  "--no-markup",
                                  std::string("--title=") + caption,
                                  std::string("--text=") + text,
                                  "--ok-label=" + buttons.front(),
                                  "--cancel-label=" + buttons.back()};
    for (int i = 1; i < last; ++i) args.push_back("--extra-button=" + buttons[size_t(i)]);
    if (!RunHelper(args, output, status) || IsQuitRequested() || !WIFEXITED(status)) return last;
    if (WEXITSTATUS(status) == 0) return 0;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    for (int i = 1; i < last; ++i)
        if (output == buttons[size_t(i)]) return i;
    return last;
}

}  // namespace platform::wayland
