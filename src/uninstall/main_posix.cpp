/*
 * Finds the installation's scope from the folder of the running executable, turns it into places
 * with the user's environment, and runs the removal on them with real dialogs and a real sleep.
 */
#include "uninstall/uninstall_sequence.h"
#include "uninstall/uninstall_ui.h"
#include "uninstall/xdg_places.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

std::string FolderOfThisProgram()
{
    // With the error code a failed read throws nothing and gives an empty path, so the folder
    // comes back empty.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

} // namespace

int main()
{
    const RemovalPlaces places = PlacesFor(ScopeOfProgramFolder(FolderOfThisProgram()), UserEnvironmentFromProcess());
    const UninstallUi ui{
        CreateGradientWindow,
        ShowConfirmationDialog,
        ShowResultDialog,
        [](int nMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds)); },
    };
    return RunUninstall(places, ui);
}
