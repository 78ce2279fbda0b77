#pragma once

#include "uninstall/removal_places.h"
#include "uninstall/removal_report.h"

#include <string>
#include <vector>

// The platform's removal of the pieces that are not folder trees. Each returns what it
// left behind; a piece that is not there is no loss.

// A file or a link, never followed.
std::vector<LeftBehind> RemoveFileEntry(const std::string& path);

// The toy's start at login. On Windows it is the Run key's value, whose name any program may
// take: it goes only while it starts the program in the installation's folder.
std::vector<LeftBehind> RemoveStartAtLogin(const RemovalPlaces& places);

// The uninstall registration, only when the place that holds it may be changed, so that it
// is removed whole or not at all.
std::vector<LeftBehind> RemoveRegistration(const std::string& place);
