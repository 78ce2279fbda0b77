// The editor's load and save commands: the desktop's file dialog, with the toy paused and
// the popups out of the topmost band so that the dialog can show above them.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "animation/animation_files.h"
#include "animation/editor.h"
#include "markup/markup_reader.h"
#include "platform/file_dialog.h"
#include "platform/framework.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/shell_state.h"
#include "widgets/dialog.h"

namespace {

bool AskPlatform(bool save, std::filesystem::path& path) {
    const platform::FileDialogResult result = platform::ShowFileDialog(AnimationFileRequest(save));
    if (result.answer != platform::FileDialogAnswer::Chosen) return false;
    path = result.path;
    return true;
}

AnimationFileChooser g_pChooser = AskPlatform;

}  // namespace

platform::FileDialogRequest AnimationFileRequest(bool save) {
    platform::FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save Pomly Tarsel Animation File" : "Load Pomly Tarsel Animation File";
    request.filters = {{"xml files (*.xml)", "*.xml"}, {"ptz files (*.ptz)", "*.ptz"}, {"All Files (*.*)", "*"}};
    std::error_code error;
    request.folder = std::filesystem::is_directory(g_LastAnimFolder, error) ? g_LastAnimFolder
                                                                            : std::filesystem::current_path(error);
    request.proposedName = markup::FileTextFromWide(g_szLastAnimFile.substr(0, PROPOSED_NAME_LENGTH));
    return request;
}

namespace {
void ShowProblem(const std::string& text) {
    platform::ShowMessageBox(text.c_str(), "Animation editor", platform::MessageBoxIcon::Error);
}

FileProblemReporter g_pReporter = ShowProblem;

// What the user reads when a chosen file could not be saved or loaded; empty when it was.
std::string SaveProblem(bool saved, const std::filesystem::path& path) {
    if (saved) return {};
    return "The animation file could not be saved:\n" + path.string() +
           "\n\nNothing was written. Choose a file in a folder you can write to.";
}

std::string LoadProblem(LoadResult result, const std::filesystem::path& path) {
    const std::string unchanged = "\n\nThe poses and animations are unchanged.";
    std::error_code error;
    switch (result) {
    case LoadResult::Unreadable:
        if (!std::filesystem::exists(path, error))
            return "The animation file does not exist:\n" + path.string() + unchanged;
        if (!std::filesystem::is_regular_file(path, error))
            return "This is not a file that can be loaded:\n" + path.string() + unchanged;
        return "The animation file could not be read (or is too large):\n" + path.string() + unchanged;
    case LoadResult::NotAnimationFile: return "This is not an animation file:\n" + path.string() + unchanged;
    case LoadResult::Loaded:
    case LoadResult::Interrupted: break;  // a program asked to quit shows nothing more
    }
    return {};
}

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

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::filesystem::path WithoutRepeatedExtension(const std::filesystem::path& path) {
    // A dialog that offers "name.xml" with only "name" selected turns a typed "name.xml"
    // into "name.xml.xml".
    const std::filesystem::path stem = path.stem();
    const std::string last = Lower(path.extension().string());
    if ((last != ".xml" && last != ".ptz") || Lower(stem.extension().string()) != last) return path;
    return path.parent_path() / stem;
}

void SetAnimationFileChooser(AnimationFileChooser chooser) { g_pChooser = chooser ? chooser : AskPlatform; }

void SetFileProblemReporter(FileProblemReporter reporter) { g_pReporter = reporter ? reporter : ShowProblem; }

bool RunFileCommand(bool save) {
    ClearOnBothDialogs(save ? ID_SAVE : ID_LOAD);
    std::filesystem::path chosen;
    // Paused and below the desktop's windows until the end, so that a box telling of a
    // failure shows above the panel too.
    ModalScope modal;
    // A path longer than the editor has ever taken is refused, as a cancel is.
    if (!g_pChooser(save, chosen) || chosen.empty() || PathLength(chosen) > MAX_CHOSEN_PATH || !g_pAnimationSystem)
        return false;
    chosen = WithoutRepeatedExtension(chosen);
    g_szLastAnimFile = markup::WideFromFileText(chosen.filename().string()).substr(0, LAST_FILE_LENGTH);
    g_LastAnimFolder = chosen.parent_path();
    bool done = false;
    std::string problem;
    if (save) {
        done = SaveAnimationFile(*g_pAnimationSystem, chosen);
        problem = SaveProblem(done, chosen);
    } else {
        const LoadResult result = LoadAnimationFile(*g_pAnimationSystem, chosen);
        done = result == LoadResult::Loaded;
        problem = LoadProblem(result, chosen);
        if (done) g_AnimationEditor.ShowSelectedAnimation();
    }
    if (!problem.empty()) g_pReporter(problem);
    // The library is now what the file holds.
    if (done) g_AnimationEditor.MarkSaved();
    g_bResetTrackball = 1;
    return done;
}

void ExportIdentifiers(const CAnimationSystem& system) {
    std::error_code failure;
    if (ExportEnum(system, &failure)) return;
    std::error_code ignored;
    const std::filesystem::path where = std::filesystem::absolute(ANIMATION_ENUM_FILE, ignored);
    ModalScope modal;
    g_pReporter("The animation identifiers could not be written to\n" + where.string() + ":\n" + failure.message() +
                "\n\nNothing was written. Start the toy from a folder you can write to.");
}
