// A helper program (zenity, kdialog) run as a child without a shell, every part of the
// request one argument of its own, for the dialogs it shows. Not for use outside
// src/platform/.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs the helper and gathers its standard output (at most a path's length) until it
// ends, leaving its wait status; false when it could not start. A quit signal ends it.
bool RunHelper(const std::vector<std::string>& args, std::string& output, int& status);

}  // namespace platform
