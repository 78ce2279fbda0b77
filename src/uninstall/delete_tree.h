#pragma once

#include "uninstall/removal_report.h"

#include <string>
#include <vector>

inline constexpr const char* NOT_A_FOLDER = "not a folder, and a link is never followed";

// Removes a folder with its contents as far as it can, and returns what it left behind:
// entries whose names begin with '.' are kept, and an entry that cannot be removed stays
// while the rest of the tree still goes; a folder that stays only because of what it
// holds is not named again. Links (and on Windows other reparse points) are removed as
// links and never followed, and nothing that is about to be removed is changed first, so
// nothing outside the tree is touched. Without recurse, sub-folders are kept and so is the
// folder. A folder that is not there is no loss; one that is a link or a file is left alone.
std::vector<LeftBehind> DeleteTree(const std::string& folder, bool recurse);
