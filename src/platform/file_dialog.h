// The desktop's own open and save dialogs. The desktop portal's file chooser is asked over
// the session bus where a portal runs (GNOME, KDE, sandboxes); otherwise zenity or kdialog
// runs as a child process, started without a shell; without any of them a message box
// says that no file dialog is available. The call returns when the user has answered.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
    std::string label;    // "xml files (*.xml)"
    std::string pattern;  // "*.xml"
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters;  // the first one is selected
    std::filesystem::path folder;     // where the dialog starts
    std::string proposedName;         // the file name offered
};

enum class FileDialogAnswer { Chosen, Cancelled, Unavailable };

struct FileDialogResult {
    FileDialogAnswer answer = FileDialogAnswer::Cancelled;
    std::filesystem::path path;  // when chosen: absolute
};

FileDialogResult ShowFileDialog(const FileDialogRequest& request);

// The ways of asking, for tests: the portal alone (Unavailable when no portal runs), and
// a helper program alone ("zenity" or "kdialog"; Unavailable when it cannot be started).
FileDialogResult ShowPortalFileDialog(const FileDialogRequest& request);
FileDialogResult ShowHelperFileDialog(const FileDialogRequest& request, const std::string& helper);

}  // namespace platform
