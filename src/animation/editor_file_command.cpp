// The editor's load and save commands: the desktop's file dialog, with the toy paused and
// the panel out of the topmost band so that the dialog can show above it.
#include <filesystem>
#include <system_error>

#include "animation/animation_files.h"
#include "animation/editor.h"
#include "markup/markup_reader.h"
#include "platform/file_dialog.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/shell_state.h"
#include "widgets/dialog.h"

namespace {

bool AskPlatform(bool save, std::filesystem::path& path) {
    platform::FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save Pomly Tarsel Animation File" : "Load Pomly Tarsel Animation File";
    request.filters = {{"xml files (*.xml)", "*.xml"}, {"ptz files (*.ptz)", "*.ptz"}, {"All Files (*.*)", "*"}};
    std::error_code error;
    request.folder = std::filesystem::current_path(error);
    request.proposedName = markup::FileTextFromWide(g_szLastAnimFile.substr(0, PROPOSED_NAME_LENGTH));
    const platform::FileDialogResult result = platform::ShowFileDialog(request);
    if (result.answer != platform::FileDialogAnswer::Chosen) return false;
    path = result.path;
    return true;
}

AnimationFileChooser g_pChooser = AskPlatform;

// In characters: the bytes of the path's UTF-8 that start one.
size_t PathLength(const std::filesystem::path& path) {
    size_t length = 0;
    for (unsigned char c : path.native()) length += (c & 0xC0) != 0x80;
    return length;
}

void ClearOnBothDialogs(int id) {
    for (widgets::CDialog* dialog : {g_AnimationEditor.PoseDialog(), g_AnimationEditor.AnimationDialog()})
        if (widgets::CTwoStateButton* button = dialog ? dialog->GetButton(id) : nullptr) button->SetChecked(false, false);
}

void PlacePanel(platform::ZOrder order) {
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow, order, int(g_fPanelX), int(g_fPanelY), g_nPanelWidth, g_nPanelHeight);
}

}  // namespace

void SetAnimationFileChooser(AnimationFileChooser chooser) { g_pChooser = chooser ? chooser : AskPlatform; }

void RunFileCommand(bool save) {
    ClearOnBothDialogs(save ? ID_SAVE : ID_LOAD);
    platform::framework::Pause(true, true);
    // The click that brought us here still holds the pointer; the dialog needs it.
    if (g_pPanelWindow) platform::ReleaseMouse(*g_pPanelWindow);
    PlacePanel(platform::ZOrder::NotTopmost);
    std::filesystem::path chosen;
    // A path longer than the editor has ever taken is refused, as a cancel is.
    if (g_pChooser(save, chosen) && !chosen.empty() && PathLength(chosen) <= MAX_CHOSEN_PATH && g_pAnimationSystem) {
        g_szLastAnimFile = markup::WideFromFileText(chosen.filename().string()).substr(0, LAST_FILE_LENGTH);
        if (save) SaveAnimationFile(*g_pAnimationSystem, chosen);
        else LoadAnimationFile(*g_pAnimationSystem, chosen);
        g_bResetTrackball = 1;
    }
    platform::framework::Pause(false, false);
    PlacePanel(platform::ZOrder::Topmost);
}
