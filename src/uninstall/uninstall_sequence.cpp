/*
 * Runs the uninstallation from confirmation to result. Each removal first passes MayRemove, which
 * either allows it or records why it was skipped, and what the steps leave behind gathers in one
 * list. That list alone decides both the result shown and the exit code, so a failed step is
 * reported without stopping the next.
 */
#include "uninstall/uninstall_sequence.h"

#include "uninstall/delete_tree.h"
#include "uninstall/removal_steps.h"

namespace {

// A place that is unknown, or not where an installation puts its piece, is left alone
// and named in the result.
bool MayRemove(const char* pszPiece, const std::string& place, const char* pszTail, const RemovalPlaces& places,
               std::vector<LeftBehind>& left)
{
    if (place.empty()) {
        left.push_back({pszPiece, places.unknownWhy.empty() ? std::string("not looked for, as its place is unknown")
                                                            : "not looked for, as " + places.unknownWhy});
        return false;
    }
    // A null tail skips this check, so the removal step called next has to check the place itself.
    if (pszTail != nullptr && !IsExpectedPlace(place, pszTail)) {
        left.push_back({place, "left alone, as Zephra does not install it there"});
        return false;
    }
    return true;
}

void Append(std::vector<LeftBehind>& left, const std::vector<LeftBehind>& more)
{
    left.insert(left.end(), more.begin(), more.end());
}

} // namespace

int RunUninstall(const RemovalPlaces& places, const UninstallUi& ui)
{
    if (!ui.createBackground())
        return EXIT_CANCELLED;
    // Nothing has been removed up to here, so both early returns leave the installation as it was.
    if (ui.confirm() != DIALOG_BUTTON_UNINSTALL)
        return EXIT_CANCELLED;

    std::vector<LeftBehind> left;
    if (MayRemove("the start-menu entry", places.startMenuEntry, START_MENU_ENTRY_TAIL, places, left))
        Append(left, RemoveFileEntry(places.startMenuEntry));
    if (MayRemove("the menu folder", places.menuFolder, MENU_FOLDER_TAIL, places, left))
        Append(left, DeleteTree(places.menuFolder, true));
    if (MayRemove("the desktop entry", places.desktopEntry, DESKTOP_ENTRY_TAIL, places, left))
        Append(left, RemoveFileEntry(places.desktopEntry));
    // Unlike the other places, an empty one is skipped silently here; passed to MayRemove it would
    // be reported and turn a full removal into a partial one.
    if (!places.autostartEntry.empty() &&
        MayRemove("the start at login", places.autostartEntry, AUTOSTART_ENTRY_TAIL, places, left))
        Append(left, RemoveStartAtLogin(places));
    if (MayRemove("the uninstall registration", places.registration, nullptr, places, left))
        Append(left, RemoveRegistration(places.registration));
    ui.pauseMilliseconds(REMOVAL_PAUSE_MS);
    // The program folder goes last, after the entries that lie outside it have been dealt with.
    if (MayRemove("the program folder", places.programFolder, PROGRAM_FOLDER_TAIL, places, left))
        Append(left, DeleteTree(places.programFolder, true));
    ui.pauseMilliseconds(REMOVAL_PAUSE_MS);

    ui.showResult(left);
    return ExitCodeFor(left);
}
