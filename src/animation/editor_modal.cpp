// What the editor asks in the desktop's own windows (file dialogs, questions): the toy is
// paused meanwhile and both popups leave the topmost band, so that nothing of the toy
// covers the window the user must answer.
#include <string>
#include <vector>

#include "animation/editor.h"
#include "platform/framework.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/shell_state.h"

namespace {

int AskPlatform(const char* text, const std::vector<std::string>& buttons) {
    ModalScope modal;
    return platform::AskMessageBox(text, "Pomly Tarsel Animation Editor", platform::MessageBoxIcon::Warning, buttons);
}

EditorQuestion g_pQuestion = AskPlatform;

void PlacePopups(platform::ZOrder order) {
    if (g_pCarWindow)
        platform::PlaceWindow(*g_pCarWindow, order, int(g_fCarWindowX), int(g_fCarWindowY), g_nCarWindowWidth,
                              g_nCarWindowHeight);
    if (g_pPanelWindow)
        platform::PlaceWindow(*g_pPanelWindow, order, int(g_fPanelX), int(g_fPanelY), PanelDeviceWidth(),
                              PanelDeviceHeight());
}

}  // namespace

ModalScope::ModalScope() {
    platform::framework::Pause(true, true);
    // The click that brought us here still holds the pointer; the other window needs it.
    if (g_pPanelWindow) platform::ReleaseMouse(*g_pPanelWindow);
    PlacePopups(platform::ZOrder::NotTopmost);
}

ModalScope::~ModalScope() {
    platform::framework::Pause(false, false);
    PlacePopups(platform::ZOrder::Topmost);
}

void SetEditorQuestion(EditorQuestion question) { g_pQuestion = question ? question : AskPlatform; }

int AskEditorQuestion(const char* text, const std::vector<std::string>& buttons) { return g_pQuestion(text, buttons); }

void RequestQuit() {
    if (g_AnimationEditor.HasUnsavedChanges()) {
        enum { SAVE, DISCARD, CANCEL };
        const int answer = AskEditorQuestion("The animation editor has poses or animations that are not saved.\n"
                                             "Save them before the toy ends?",
                                             {"Save", "Discard", "Cancel"});
        if (answer == CANCEL) return;
        // A save that was cancelled or failed keeps the toy running with the edits.
        if (answer == SAVE && !(RunFileCommand(true) && !g_AnimationEditor.HasUnsavedChanges())) return;
    }
    g_bQuit = 1;
}
