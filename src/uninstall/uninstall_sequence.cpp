#include "uninstall/uninstall_sequence.h"

#include "uninstall/delete_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

void RemoveEntry(const std::string& path, const char* pszTail)
{
    if (IsExpectedPlace(path, pszTail))
        unlink(path.c_str());
}

void RemoveFolder(const std::string& path, const char* pszTail)
{
    if (IsExpectedPlace(path, pszTail))
        DeleteTree(path, true);
}

// The registration is only touched when its parent folder may be changed, as the key is
// only deleted when its parent key opens with full access.
void RemoveRegistration(const std::string& path)
{
    if (!IsExpectedPlace(path, REGISTRATION_TAIL))
        return;
    const std::string parent = std::filesystem::path(path).parent_path().string();
    if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return;
    DeleteTree(path, true);
}

} // namespace

int RunUninstall(const RemovalPlaces& places, const UninstallUi& ui)
{
    if (!ui.createBackground())
        return EXIT_CANCELLED;
    if (ui.confirm() != DIALOG_BUTTON_UNINSTALL)
        return EXIT_CANCELLED;

    RemoveEntry(places.startMenuEntry, START_MENU_ENTRY_TAIL);
    RemoveFolder(places.menuFolder, MENU_FOLDER_TAIL);
    RemoveEntry(places.desktopEntry, DESKTOP_ENTRY_TAIL);
    RemoveEntry(places.autostartEntry, AUTOSTART_ENTRY_TAIL);
    RemoveRegistration(places.registration);
    ui.pauseMilliseconds(REMOVAL_PAUSE_MS);
    RemoveFolder(places.programFolder, PROGRAM_FOLDER_TAIL);
    ui.pauseMilliseconds(REMOVAL_PAUSE_MS);

    ui.showResult();
    return EXIT_REMOVED;
}
