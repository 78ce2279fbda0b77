#pragma once

#include <string>

// Removes a folder with its contents and returns 0 or the errno of the first failure,
// which stops this tree and leaves the rest of it in place. Entries whose names begin
// with '.' are kept, and with them their folder. A symbolic link is removed as a link
// and never followed, so nothing outside the tree is touched. Without recurse,
// sub-folders are kept and so is the folder.
int DeleteTree(const std::string& folder, bool recurse);
