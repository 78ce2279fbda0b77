// The editor's load and save commands: the desktop's file dialog, with the toy paused and
// the panel out of the topmost band so that the dialog can show above it.
#include <climits>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "animation/animation_files.h"
#include "animation/editor.h"
#include "platform/file_dialog.h"
#include "platform/framework.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/shell_state.h"
#include "widgets/dialog.h"

namespace {

std::wstring Widen(const std::string& text) {
    std::wstring wide;
    std::mbstate_t state{};
    const char* in = text.c_str();
    const char* end = in + text.size();
    while (in < end) {
        wchar_t c = 0;
        const size_t used = std::mbrtowc(&c, in, size_t(end - in), &state);
        if (used == size_t(-1) || used == size_t(-2)) {
            wide += wchar_t(static_cast<unsigned char>(*in++));
            state = {};
            continue;
        }
        wide += c;
        in += used ? used : 1;
    }
    return wide;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    std::mbstate_t state{};
    for (wchar_t c : text) {
        char buffer[MB_LEN_MAX];
        const size_t used = std::wcrtomb(buffer, c, &state);
        if (used == size_t(-1)) narrow += '?';
        else narrow.append(buffer, used);
    }
    return narrow;
}

bool AskPlatform(bool save, std::wstring& path) {
    platform::FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save Pomly Tarsel Animation File" : "Load Pomly Tarsel Animation File";
    request.filters = {{"xml files (*.xml)", "*.xml"}, {"ptz files (*.ptz)", "*.ptz"}, {"All Files (*.*)", "*"}};
    std::error_code error;
    request.folder = std::filesystem::current_path(error);
    request.proposedName = Narrow(g_szLastAnimFile.substr(0, PROPOSED_NAME_LENGTH));
    const platform::FileDialogResult result = platform::ShowFileDialog(request);
    if (result.answer != platform::FileDialogAnswer::Chosen) return false;
    path = Widen(result.path.string());
    return true;
}

AnimationFileChooser g_pChooser = AskPlatform;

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
    platform::ReleaseMouse();
    PlacePanel(platform::ZOrder::NotTopmost);
    std::wstring path;
    // Longer paths than the file formats' tools have ever taken are refused like a cancel.
    if (g_pChooser(save, path) && !path.empty() && path.size() <= MAX_CHOSEN_PATH && g_pAnimationSystem) {
        const std::filesystem::path chosen(Narrow(path));
        g_szLastAnimFile = Widen(chosen.filename().string()).substr(0, LAST_FILE_LENGTH);
        if (save) SaveAnimationFile(*g_pAnimationSystem, chosen);
        else LoadAnimationFile(*g_pAnimationSystem, chosen);
        g_bResetTrackball = 1;
    }
    platform::framework::Pause(false, false);
    PlacePanel(platform::ZOrder::Topmost);
}
