/*
 * Derives the places from the running program's scope, then hands them with the real dialogs and
 * Sleep to RunUninstall, whose result becomes the exit code.
 */
#include "uninstall/uninstall_sequence.h"
#include "uninstall/uninstall_ui.h"
#include "uninstall/windows_places.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const RemovalPlaces places = WindowsPlacesFor(ScopeOfThisProgram());
    const UninstallUi ui{
        CreateGradientWindow,
        ShowConfirmationDialog,
        ShowResultDialog,
        [](int nMilliseconds) { Sleep(static_cast<DWORD>(nMilliseconds)); },
    };
    return RunUninstall(places, ui);
}
