#include "uninstall/removal_steps.h"

#include "uninstall/delete_tree.h"
#include "uninstall/xdg_places.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

std::vector<LeftBehind> RemoveFileEntry(const std::string& path)
{
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
        return {};
    return {{path, std::strerror(errno)}};
}

std::vector<LeftBehind> RemoveStartAtLogin(const RemovalPlaces& places)
{
    return RemoveFileEntry(places.autostartEntry);
}

// The registration is a folder of key files; it is only touched when its parent folder may
// be changed, as a key is only deleted when its parent key opens with full access.
std::vector<LeftBehind> RemoveRegistration(const std::string& place)
{
    if (!IsExpectedPlace(place, REGISTRATION_TAIL))
        return {{place, "left alone, as Zephra does not register there"}};
    const std::string parent = std::filesystem::path(place).parent_path().string();
    if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (errno == ENOENT)
            return {};
        return {{place, std::string("its folder cannot be changed: ") + std::strerror(errno)}};
    }
    return DeleteTree(place, true);
}
