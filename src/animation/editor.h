// The animation editor: two dialogs drawn in the panel popup. The pose editor (input dialog
// 0, page 13) sets the three angles of every bone with sliders and keeps them as named
// poses; the animation editor (input dialog 1, page 12) builds animations of up to sixteen
// timed pose slots, previews them on the car, saves and loads animation files and exports
// the animations' identifiers.
//
// The panel creates both dialogs and calls CreateEditorControls; dialog events of the
// editor's ids go to OnEditorEvent. Start-up installs g_AnimationEditor in the animation
// system, so that the file readers and the preview player fill and move its controls.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation_editor.h"
#include "animation/animation_system.h"
#include "platform/file_dialog.h"

namespace widgets {
class CDialog;
class CControl;
}  // namespace widgets
namespace models {
class CModel;
}

constexpr int POSE_EDITOR_DIALOG = 0;
constexpr int ANIMATION_EDITOR_DIALOG = 1;
constexpr int PAGE_POSE_EDITOR = 13;
constexpr int PAGE_ANIMATION_EDITOR = 12;
constexpr int ANGLE_COUNT = 3 * BONE_COUNT;
constexpr int EDITOR_NAME_LENGTH = 28;  // names typed in the editor are cut to this
constexpr int LAST_FILE_LENGTH = 129;
constexpr int PROPOSED_NAME_LENGTH = 39;
constexpr int MAX_CHOSEN_PATH = 259;

// The editor's controls by id.
enum EditorId {
    ID_POSE_STATUS = 8,  // what the sliders change
    ID_EDITOR_BACKGROUND = 90,
    ID_EDITOR_QUIT = 100,
    ID_TO_ANIMATION_EDITOR = 102,
    ID_TO_POSE_EDITOR = 103,
    ID_TO_PANEL_PAGE_2 = 109,
    ID_FIRST_POSE_SLIDER = 111,  // slider 111 + i holds angle i
    ID_LAST_POSE_SLIDER = 111 + ANGLE_COUNT - 1,
    ID_POSE_LIST = 500,
    ID_POSE_NAME = 502,
    ID_LOAD = 503,
    ID_SAVE = 504,
    ID_RESET_POSE = 505,
    ID_ADD_POSE = 506,
    ID_DELETE_POSE = 507,
    ID_ANIMATION_LIST = 520,
    ID_ANIMATION_NAME = 521,
    ID_NO_ACTION = 522,
    ID_ADD_ANIMATION = 523,
    ID_DELETE_ANIMATION = 524,
    ID_UPDATE_ANIMATION = 525,
    ID_EXPORT_IDENTIFIERS = 526,
    ID_FIRST_SLOT_LIST = 540,  // list 540 + k: the pose of slot k
    ID_LEAD_IN = 559,
    ID_FIRST_SLOT_TIME = 560,  // edit box 560 + k: the time of slot k
    ID_LEAD_OUT = 576,
    ID_TRANSPORT_BAR = 580,
    ID_STEP_BACK = 581,
    ID_STEP_FORWARD = 582,
    ID_PLAY = 583,
    ID_STOP = 584,
    ID_PAUSE = 585,
    ID_TIME_SLIDER = 586,
    ID_FIRST_SLOT_BUTTON = 590,  // button 590 + k: the indicator of slot k
    ID_LEAVE_EDITOR = 611,
    ID_SPARE_BUTTON = 730,
};

// The pose sliders' values in pose-angle order, as the editor last saw or set them; the
// frame step poses the car from them while no preview plays.
inline int g_anSliderValue[ANGLE_COUNT] = {};
// The name part and the folder of the file last chosen in a file dialog.
inline std::wstring g_szLastAnimFile;
inline std::filesystem::path g_LastAnimFolder;

class CAnimationEditor final : public IAnimationEditor {
public:
    // The dialogs the controls are made on; the editor works on whatever they hold.
    void Attach(widgets::CDialog* poseDialog, widgets::CDialog* animationDialog);
    widgets::CDialog* PoseDialog() const { return m_pPoseDialog; }
    widgets::CDialog* AnimationDialog() const { return m_pAnimationDialog; }

    // What the readers and the preview player call.
    void EmptyEditorLists() override;
    void AddPoseToLists(CPose& pose) override;
    void AddAnimationToList(CAnimation& animation) override;
    CPose* SelectedListPose() override;
    void ShowPose(CPose& pose) override;
    void SelectAnimation(int index) override;
    void MarkSlot(unsigned slot) override;
    void ShowTime(float fraction) override;

    // The pose editor.
    void SlidersToPose();
    // One angle of the current pose from its slider value.
    void SliderToPose(int angle);
    void PoseToSliders(CPose& pose);
    void AddPoseFromSliders();
    void DeleteSelectedPose();
    void ResetPose();

    // The animation editor.
    void ReadSlotFields(CAnimation& animation);
    void AddAnimationFromFields();
    void UpdateAnimationFromFields();
    void DeleteSelectedAnimation();
    void ShowAnimation(CAnimation& animation);
    // Shows the animation list's selected entry unless it is the current animation
    // already (whose fields may hold typing not yet added).
    void ShowSelectedAnimation();
    // Empties the name, the lead and slot times and the slot choices, to start a new animation.
    void ClearAnimationFields();

    // Whether the library holds edits that no file has been saved with since.
    bool HasUnsavedChanges() const { return m_bUnsaved; }
    void MarkSaved() { m_bUnsaved = false; }

    // The pose each slot showed when an animation was last shown, added or updated.
    std::array<CPose*, SLOT_COUNT> m_apSlotPose{};

private:
    void ShowSlotFields(CAnimation& animation);
    void ShowSlotLook(int slot, CPose* pose);
    void ShowPoseStatus();
    CAnimationSystem* System() const { return g_pAnimationSystem.get(); }

    widgets::CDialog* m_pPoseDialog = nullptr;
    widgets::CDialog* m_pAnimationDialog = nullptr;
    bool m_bUnsaved = false;
};

inline CAnimationEditor g_AnimationEditor;

// Makes every control of both editor dialogs and attaches g_AnimationEditor to them.
void CreateEditorControls(widgets::CDialog& poseDialog, widgets::CDialog& animationDialog);
// Whether the id is one of the editor's controls (100, quit, is also the panel's).
bool IsEditorControlId(int id);
// The editor's part of the dialogs' event handler.
void OnEditorEvent(int id, widgets::CControl* control);
// Opens the editor on the animation editor, showing the selected animation.
void EnterEditor();
// Back to the dashboard, the car reviewing its parts (the leave button and Esc).
void LeaveEditor();
// Ends the toy; with unsaved edits in the library it first asks whether to save them
// (the toy ends only once they are saved), discard them, or stay.
void RequestQuit();
// Whether an editor dialog is the panel popup's input dialog.
bool IsEditorShown();

// The car shows the pose sliders: bones 1 to 9, bones 5 to 7 turning with bone 4.
// The first ten calls of the process first put every slider value at 1000.
void PoseCarFromSliders(models::CModel& model);

// "%4.3f", and the first 18 characters of a text read as a number as C's atof does.
std::wstring FormatEditorNumber(float value);
float ReadEditorNumber(const std::wstring& text);

// The file command's choice: where to load from or save to, or false when the user
// cancelled or no dialog could be shown. The default asks the desktop's file dialog;
// tests give their own (null puts the default back).
using AnimationFileChooser = bool (*)(bool save, std::filesystem::path& path);
void SetAnimationFileChooser(AnimationFileChooser chooser);
// How the file command tells the user that a chosen file could not be saved or loaded.
// The default shows the platform's message box; tests give their own (null puts the
// default back).
using FileProblemReporter = void (*)(const std::string& text);
void SetFileProblemReporter(FileProblemReporter reporter);
// Load (503) or save (504): asks for the file (in the folder last used) and loads or saves
// it by its kind. True when the file was loaded or written.
bool RunFileCommand(bool save);
// Export identifiers (526): writes the identifiers file in the working folder and tells
// the user, as the file command does, when it could not be written.
void ExportIdentifiers(const CAnimationSystem& system);
// What the file dialog is asked: the kinds, the folder last used (the working folder at
// first) and the name last chosen.
platform::FileDialogRequest AnimationFileRequest(bool save);
// "name.xml.xml" (any case, also ".ptz") becomes "name.xml"; other paths stay.
std::filesystem::path WithoutRepeatedExtension(const std::filesystem::path& path);

// While one lives, the toy is paused and its popups are out of the topmost band, so that
// a window of the desktop (a file dialog, a question) shows above them.
struct ModalScope {
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// A question answered with one of the buttons: returns the index pressed; the last button
// must be the one that changes nothing (it is also the answer when no box can show). The
// default asks with a message box; tests give their own (null puts the default back).
using EditorQuestion = int (*)(const char* text, const std::vector<std::string>& buttons);
void SetEditorQuestion(EditorQuestion question);
int AskEditorQuestion(const char* text, const std::vector<std::string>& buttons);
