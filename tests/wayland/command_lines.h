// The input tools' scripting: one command a line on standard input, each answered on
// standard output once the compositor has handled what it sent, so that a test script
// knows its step has happened before it looks.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <string>
#include <vector>

namespace wltools {

using Words = std::vector<std::string>;
// Carries out one command; returns an empty string, or what was wrong with it.
using CommandHandler = std::function<std::string(const Words&)>;

// Reads commands until the end of standard input. Blank lines and lines starting with #
// are skipped; "sleep MS" waits; any other line goes to the handler. Each command is
// answered "ok" or "error: REASON" after a round trip to the compositor. Returns the
// program's exit status: 0, or 1 when a command failed.
int RunCommands(wl_display* display, const CommandHandler& handler);

// A whole decimal integer, or false.
bool ParseInteger(const std::string& text, long& value);

}  // namespace wltools
