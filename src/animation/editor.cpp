/*
 * Builds the two editor dialogs, one for poses and one for animations, and carries values between
 * their controls and the library in the animation system. Control events enter through
 * OnEditorEvent, which calls the CAnimationEditor methods or the system's transport. The lists
 * store bare pointers to library poses and animations, so an entry has to leave the lists before
 * its object leaves the library. Slider positions are shared through g_anSliderValue, and the
 * current pose and animation through two globals. CreateEditorControls has to run first, because
 * the methods reach the controls through the attached dialogs.
 */
#include "animation/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/animation_files.h"
#include "markup/markup_reader.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "shared/camera.h"
#include "shared/shell_state.h"
#include "widgets/dialog.h"
#include "widgets/skin.h"

namespace {

using widgets::CComboBox;
using widgets::CDialog;
using widgets::CEditBox;
using widgets::CSlider;
using widgets::CTwoStateButton;
using widgets::Rect;

// The time slider uses this range too. ShowTime multiplies by a literal 2000 and the time event by
// 0.0005, so a new range needs new factors in both places.
constexpr int SLIDER_RANGE = 2000;
constexpr int SLIDER_MIDDLE = 1000;  // angle 0
constexpr int LIST_HOTKEY = 79;
constexpr uint32_t EDIT_TEXT_COLOR = 0xFF050505;
constexpr const wchar_t* AXIS_NAMES[3] = {L"Pitch", L"Yaw", L"Roll"};
constexpr const wchar_t* NUMBER_FIELD_TEXT = L"0.00";
constexpr const wchar_t* NONE_ENTRY = L"None";
constexpr int NUMBER_FIELD_WIDTH = 52;
constexpr uint32_t LABEL_COLOR = 0xFF1C2B2B;
// The pose editor: each bone's label left of its three sliders.
constexpr int LABEL_WIDTH = 122, SLIDER_LEFT = 128, SLIDER_WIDTH = 122, SLIDER_STEP = 127;

// Rectangles are left, top, right, bottom in the skin texture. The three looks of a slot button
// are 20 by 20 squares in one row, and swapping them is how a button shows its state.
constexpr Rect SLOT_EMPTY{40, 360, 60, 380};
constexpr Rect SLOT_FILLED{0, 360, 20, 380};
constexpr Rect SLOT_CURRENT{20, 360, 40, 380};
constexpr Rect SLIDER_TRACK{11, 22, 40, 31};
constexpr Rect SLIDER_THUMB{1, 22, 10, 31};
// A single texel, stretched over the 512 by 256 area behind the controls.
constexpr Rect BACKGROUND{0, 266, 1, 267};

// The editor's own pictures, beyond the ones every dialog shares.
constexpr Rect LEAVE_PICTURE{0, 200, 60, 222};
constexpr Rect STEP_FORWARD_PICTURE{64, 200, 90, 236};
constexpr Rect NEW_ANIMATION_PICTURE{94, 200, 114, 220};
constexpr Rect TRANSPORT_BAR_PICTURE{0, 476, 128, 512};

// Counts the calls of PoseCarFromSliders and stops at 10. Until then those calls put the slider
// values back to the middle.
int g_nSliderPoseCalls = 0;

// Widens the label char by char, without decoding, so labels have to be plain ASCII. The bone has
// to be a valid index of BONE_TABLE, as nothing checks it here.
std::wstring BoneLabel(int bone) {
    const char* label = BONE_TABLE[size_t(bone)].label;
    return std::wstring(label, label + std::strlen(label));
}

struct Tooltip {
    int id;
    const wchar_t* text;
};
// Two tables, because an id such as ID_LOAD names one control in either dialog.
constexpr Tooltip POSE_TOOLTIPS[] = {
    {ID_LOAD, L"Load poses and animations from a file"}, {ID_SAVE, L"Save poses and animations to a file"},
    {ID_RESET_POSE, L"Reset the sliders to the rest angles"}, {ID_DELETE_POSE, L"Delete the selected pose"},
    {ID_ADD_POSE, L"Add the sliders as a new pose named by the field"},
    {ID_TO_ANIMATION_EDITOR, L"To the animation editor"}, {ID_EDITOR_QUIT, L"Quit the toy"},
    {ID_POSE_LIST, L"The pose the sliders change"},
};
constexpr Tooltip ANIMATION_TOOLTIPS[] = {
    {ID_ADD_ANIMATION, L"Add the fields as a new animation"},
    {ID_UPDATE_ANIMATION, L"Update the selected animation from the fields"},
    {ID_LOAD, L"Load poses and animations from a file"}, {ID_SAVE, L"Save poses and animations to a file"},
    {ID_NO_ACTION, L"Drop the typing: show the selected animation again"},
    {ID_DELETE_ANIMATION, L"Delete the selected animation"}, {ID_EXPORT_IDENTIFIERS, L"Export the identifiers"},
    {ID_SPARE_BUTTON, L"Empty the fields for a new animation"}, {ID_LEAVE_EDITOR, L"Back to the panel"},
    {ID_TO_POSE_EDITOR, L"To the pose editor"}, {ID_EDITOR_QUIT, L"Quit the toy"},
    {ID_STEP_BACK, L"Step back a slot"}, {ID_PLAY, L"Play"}, {ID_STOP, L"Stop"}, {ID_PAUSE, L"Pause"},
    {ID_STEP_FORWARD, L"Step forward a slot"}, {ID_TIME_SLIDER, L"Time"}, {ID_LEAD_IN, L"Lead-in, seconds"},
    {ID_LEAD_OUT, L"Lead-out, seconds"}, {ID_ANIMATION_LIST, L"The animation shown"},
};

// Looks up controls by id, one pass over the dialog for each entry. Images are skipped, so only
// controls the user can work get a text, and an id with no control in the dialog is passed over.
void AddTooltips(CDialog& dialog, const Tooltip* tooltips, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (const auto& control : dialog.Controls())
            if (control->GetID() == tooltips[i].id && control->GetType() != widgets::CONTROL_IMAGE)
                control->SetTooltip(tooltips[i].text);
}

// A button of the editor: no text, only element 0's rectangle replaced, no latch.
void AddButton(CDialog& dialog, int id, int x, int y, int w, int h, Rect picture, bool squareBox = true) {
    CTwoStateButton* button = nullptr;
    // A control that cannot be made is simply left out. The code that later looks it up by id
    // tests for null, so the rest of the dialog still works.
    if (Failed(dialog.AddTwoStateButton(id, L"", x, y, w, h, squareBox, false, 0, false, &button))) return;
    button->GetElement(0)->rcTexture = picture;
}

void AddImage(CDialog& dialog, int id, int x, int y, int w, int h, Rect picture) {
    widgets::CImageControl* image = nullptr;
    if (Failed(dialog.AddImage(id, x, y, w, h, &image))) return;
    image->GetElement(0)->rcTexture = picture;
}

// In small print, left-aligned on one line.
void AddLabel(CDialog& dialog, int id, const wchar_t* text, int x, int y, int w, int h) {
    widgets::CStatic* label = nullptr;
    if (Failed(dialog.AddStatic(id, text, x, y, w, h, false, &label))) return;
    label->SetTextColor(LABEL_COLOR);
    label->GetElement(0)->iFont = widgets::SKIN_SMALL_FONT;
    label->GetElement(0)->dwTextFormat = widgets::TEXT_LEFT | widgets::TEXT_VCENTER;
}

// The thumb starts in the middle, which suits an angle of 0. The time slider is made here as well
// and stands at its middle until ShowTime moves it.
void AddSlider(CDialog& dialog, int id, int x, int y, int w, int h) {
    CSlider* slider = nullptr;
    if (Failed(dialog.AddSlider(id, x, y, w, h, 0, SLIDER_RANGE, SLIDER_MIDDLE, false, &slider))) return;
    slider->GetElement(0)->rcTexture = SLIDER_TRACK;
    slider->GetElement(1)->rcTexture = SLIDER_THUMB;
}

// Returns null when the box cannot be made, so callers test the result before they style it.
CEditBox* AddEditBox(CDialog& dialog, int id, const wchar_t* text, int x, int y, int w, int h) {
    CEditBox* box = nullptr;
    if (Failed(dialog.AddEditBox(id, text, x, y, w, h, false, &box))) return nullptr;
    box->SetTextColor(EDIT_TEXT_COLOR);
    return box;
}

// A name field starts empty, saying what it is for in a hint.
void AddNameBox(CDialog& dialog, int id, const wchar_t* hint, int x, int y) {
    if (CEditBox* box = AddEditBox(dialog, id, L"", x, y, 142, 18)) box->SetPlaceholder(hint);
}

// A number field in small print, wide enough for "12.500" whole.
void AddNumberBox(CDialog& dialog, int id, int x, int y) {
    if (CEditBox* box = AddEditBox(dialog, id, NUMBER_FIELD_TEXT, x, y, NUMBER_FIELD_WIDTH, 18))
        box->GetElement(0)->iFont = widgets::SKIN_SMALL_FONT;
}

void AddList(CDialog& dialog, int id, int x, int y, int w, int h, int dropHeight) {
    CComboBox* list = nullptr;
    if (Failed(dialog.AddComboBox(id, x, y, w, h, LIST_HOTKEY, false, &list))) return;
    list->SetDropHeight(dropHeight);
}

void CreatePoseEditorControls(CDialog& dialog) {
    AddImage(dialog, ID_EDITOR_BACKGROUND, 0, 0, 512, 256, BACKGROUND);
    // The labels stand beside the sliders, not over their tracks.
    for (int b = 0; b < BONE_COUNT; ++b) {
        // Kept in a variable because the bone's label and the tooltips of its three sliders all
        // use it.
        const std::wstring label = BoneLabel(b);
        // Bones 0 to 8 get the label ids 201 to 209, while bone 9 gets 200 and not 210.
        AddLabel(dialog, b == 9 ? 200 : 201 + b, label.c_str(), 4, 41 + 12 * b, LABEL_WIDTH, 15);
        for (int axis = 0; axis < 3; ++axis) {
            // Three ids in a row for a bone: pitch, yaw, roll. The offset from the first id is
            // also the index into g_anSliderValue and m_afAngles, so the yaw of bone 4 is 3 * 4 +
            // 1 = 13 in all three. Changing this order would change what stored angles mean.
            const int id = ID_FIRST_POSE_SLIDER + 3 * b + axis;
            AddSlider(dialog, id, SLIDER_LEFT + SLIDER_STEP * axis, 44 + 12 * b, SLIDER_WIDTH, 9);
            if (widgets::CControl* slider = dialog.GetSlider(id))
                slider->SetTooltip(std::wstring(AXIS_NAMES[axis]) + L" of " + label);
        }
    }
    // Under the pose name field, where a click meant for the field would reach it first.
    AddButton(dialog, ID_TO_PANEL_PAGE_2, 214, 2, 40, 11, {160, 40, 200, 51}, false);
    if (CTwoStateButton* hidden = dialog.GetButton(ID_TO_PANEL_PAGE_2)) {
        // The hidden state gets a clear colour besides the button being made invisible, so no
        // picture is left where it stands.
        hidden->GetElement(0)->TextureColor.States[widgets::STATE_HIDDEN] = widgets::COLOR_CLEAR;
        hidden->SetVisible(false);
    }
    AddButton(dialog, ID_EDITOR_QUIT, 500, 6, 15, 11, {321, 0, 334, 11});
    AddButton(dialog, ID_TO_ANIMATION_EDITOR, 450, 2, 21, 21, {22, 405, 42, 424});
    AddButton(dialog, ID_LOAD, 2, 2, 20, 20, {120, 55, 140, 75});
    AddButton(dialog, ID_SAVE, 27, 2, 20, 20, {140, 55, 160, 75});
    AddButton(dialog, ID_RESET_POSE, 52, 2, 20, 20, {160, 55, 180, 75});
    // In the animation dialog the same id empties the fields. Here the button is made and then
    // hidden further down.
    AddButton(dialog, ID_SPARE_BUTTON, 77, 2, 20, 20, {240, 35, 260, 55});
    AddButton(dialog, ID_DELETE_POSE, 102, 2, 20, 20, {200, 55, 220, 75});
    AddButton(dialog, ID_ADD_POSE, 330, 2, 20, 20, {180, 55, 200, 75});
    AddNameBox(dialog, ID_POSE_NAME, L"POSE NAME", 185, 2);
    AddList(dialog, ID_POSE_LIST, 190, 25, 142, 15, 200);
    // Starts empty. ShowPoseStatus fills it once a pose is put on the sliders.
    AddLabel(dialog, ID_POSE_STATUS, L"", 4, 232, 504, 20);
    // It had no purpose.
    if (CTwoStateButton* spare = dialog.GetButton(ID_SPARE_BUTTON)) {
        spare->GetElement(0)->TextureColor.States[widgets::STATE_HIDDEN] = widgets::COLOR_CLEAR;
        spare->SetVisible(false);
    }
    AddTooltips(dialog, POSE_TOOLTIPS, std::size(POSE_TOOLTIPS));
}

void CreateAnimationEditorControls(CDialog& dialog) {
    AddImage(dialog, ID_EDITOR_BACKGROUND, 0, 0, 512, 256, BACKGROUND);
    // A labelled way back, beside the time slider rather than under it.
    AddButton(dialog, ID_LEAVE_EDITOR, 2, 229, 60, 22, LEAVE_PICTURE, false);
    AddButton(dialog, ID_EDITOR_QUIT, 500, 6, 15, 11, {321, 0, 334, 11});
    // Left and right of the rectangle are exchanged, which turns the arrow of the pose editor's
    // button around.
    AddButton(dialog, ID_TO_POSE_EDITOR, 450, 2, 21, 21, {42, 405, 22, 424});  // mirrored
    AddNameBox(dialog, ID_ANIMATION_NAME, L"ANIMATION NAME", 30, 2);
    AddList(dialog, ID_ANIMATION_LIST, 66, 25, 142, 15, 200);
    // One row above the time of slot 0, as the lead-out field is one row below the last time of
    // the second column, so the numbers read on from lead-in through the slots to lead-out.
    AddNumberBox(dialog, ID_LEAD_IN, 215, 28);
    for (int k = 0; k < SLOT_COUNT; ++k) {
        // Eight slots to a column, the second column 240 further right. Slot 11 has row 3 and
        // column 240, so its button is at 275, 108, its list at 295 and its time at 455.
        const int row = k % 8, column = k / 8 * 240;
        AddButton(dialog, ID_FIRST_SLOT_BUTTON + k, 35 + column, 48 + 20 * row, 15, 15, SLOT_EMPTY);
        // Lower rows get a shorter drop height: 180 for row 0, 40 for row 7. Box bottom plus drop
        // height is then 243 in each row, which stays inside the 256 high background.
        AddList(dialog, ID_FIRST_SLOT_LIST + k, 55 + column, 48 + 20 * row, 142, 15, 180 - 20 * row);
        AddNumberBox(dialog, ID_FIRST_SLOT_TIME + k, 215 + column, 48 + 20 * row);
    }
    AddNumberBox(dialog, ID_LEAD_OUT, 455, 208);
    AddButton(dialog, ID_ADD_ANIMATION, 2, 2, 20, 20, {180, 55, 200, 75});
    AddButton(dialog, ID_UPDATE_ANIMATION, 2, 30, 20, 20, {220, 55, 240, 75});
    AddButton(dialog, ID_LOAD, 2, 58, 20, 20, {120, 55, 140, 75});
    AddButton(dialog, ID_SAVE, 2, 86, 20, 20, {140, 55, 160, 75});
    AddButton(dialog, ID_NO_ACTION, 2, 114, 20, 20, {160, 55, 180, 75});
    AddButton(dialog, ID_DELETE_ANIMATION, 2, 142, 20, 20, {200, 55, 220, 75});
    AddButton(dialog, ID_EXPORT_IDENTIFIERS, 2, 170, 20, 20, {240, 55, 260, 75});
    AddButton(dialog, ID_SPARE_BUTTON, 2, 198, 20, 20, NEW_ANIMATION_PICTURE);
    // The five transport buttons that follow cover exactly this area: 28 + 32 + 24 + 32 + 26 =
    // 142. A change of one width has to be made up in the others and in the picture.
    AddImage(dialog, ID_TRANSPORT_BAR, 290, 2, 142, 36, TRANSPORT_BAR_PICTURE);
    if (widgets::CImageControl* bar = dialog.GetImage(ID_TRANSPORT_BAR)) bar->SetEnabled(false);
    AddButton(dialog, ID_STEP_BACK, 290, 2, 28, 36, {0, 440, 28, 476}, false);
    AddButton(dialog, ID_PLAY, 318, 2, 32, 36, {28, 440, 60, 476}, false);
    AddButton(dialog, ID_STOP, 350, 2, 24, 36, {60, 440, 84, 476}, false);
    AddButton(dialog, ID_PAUSE, 374, 2, 32, 36, {84, 440, 116, 476}, false);
    AddButton(dialog, ID_STEP_FORWARD, 406, 2, 26, 36, STEP_FORWARD_PICTURE, false);
    AddSlider(dialog, ID_TIME_SLIDER, 70, 236, 430, 9);
    // These texts hold the slot number, so they are built here and not taken from the table.
    for (int k = 0; k < SLOT_COUNT; ++k) {
        const std::wstring slot = std::to_wstring(k);
        if (widgets::CControl* time = dialog.GetEditBox(ID_FIRST_SLOT_TIME + k)) time->SetTooltip(L"Time of slot " + slot + L", seconds");
        if (widgets::CControl* list = dialog.GetComboBox(ID_FIRST_SLOT_LIST + k)) list->SetTooltip(L"Pose of slot " + slot);
        // Only the first eight buttons promise editing, because OnEditorEvent opens the pose
        // editor for those alone.
        if (widgets::CControl* button = dialog.GetButton(ID_FIRST_SLOT_BUTTON + k))
            button->SetTooltip(k < 8 ? L"Edit the pose of slot " + slot : L"Slot " + slot);
    }
    AddTooltips(dialog, ANIMATION_TOOLTIPS, std::size(ANIMATION_TOOLTIPS));
}

// Shorter text comes back whole, and an empty text stays empty.
std::wstring Cut(const std::wstring& text, size_t length) { return text.substr(0, std::min(text.size(), length)); }

// Cuts the text to EDITOR_NAME_LENGTH, which has to be smaller than NAME_LENGTH for a closing zero
// to remain.
void CopyName(wchar_t (&name)[NAME_LENGTH], const std::wstring& text) {
    const std::wstring cut = Cut(text, EDITOR_NAME_LENGTH);
    // Zeroing the whole array first gives the name its end and leaves nothing of an earlier,
    // longer name behind.
    std::fill(std::begin(name), std::end(name), L'\0');
    std::copy(cut.begin(), cut.end(), name);
}

// Null for a missing dialog as well as a missing control, so callers need a single test.
CComboBox* List(CDialog* dialog, int id) { return dialog ? dialog->GetComboBox(id) : nullptr; }
CEditBox* Field(CDialog* dialog, int id) { return dialog ? dialog->GetEditBox(id) : nullptr; }

// A missing field reads as 0, the same as a field without a number in it.
float FieldNumber(CDialog* dialog, int id) {
    const CEditBox* box = Field(dialog, id);
    return box ? ReadEditorNumber(box->GetText()) : 0.0f;
}

void SetField(CDialog* dialog, int id, const std::wstring& text) {
    if (CEditBox* box = Field(dialog, id)) box->SetText(text);
}

// Moves only the control. The matching entry of g_anSliderValue is the caller's to set, or the
// thumb and the value used for the car drift apart.
void SetSliderValue(CDialog* dialog, int id, int value) {
    if (CSlider* slider = dialog ? dialog->GetSlider(id) : nullptr) slider->SetValue(value, false);
}

// The buttons have two states and would stay pressed after a click, so the event code unchecks
// them to make them act like push buttons. An id that has no button in the given dialog does
// nothing, which lets callers clear the same id in both dialogs.
void ClearButton(CDialog* dialog, int id) {
    if (CTwoStateButton* button = dialog ? dialog->GetButton(id) : nullptr) button->SetChecked(false, false);
}

// Index of the entry whose data is the pointer, or -1.
int FindData(const CComboBox& list, const void* data) {
    // Compares addresses and not names, so two poses with the same name are still told apart.
    for (int i = 0; i < list.GetNumItems(); ++i)
        if (list.GetItemData(i) == data) return i;
    return -1;
}

// Does nothing when the list is missing or does not hold the pointer.
void RemoveData(CComboBox* list, const void* data) {
    if (!list) return;
    if (const int index = FindData(*list, data); index >= 0) list->RemoveItem(index);
}

// The last pose or animation is never deleted, so nothing is asked about it.
bool ConfirmDelete(const char* what, const wchar_t* name, size_t libraryCount) {
    if (libraryCount <= 1) return false;
    // The question takes narrow text, so the wide name is converted first.
    const std::string text = std::string("Delete the ") + what + " \"" + markup::FileTextFromWide(name) +
                             "\"? The editor cannot bring it back.";
    // The answer is the index of the chosen button. Anything but 0, the Delete button, counts as a
    // refusal.
    return AskEditorQuestion(text.c_str(), {"Delete", "Cancel"}) == 0;
}

}  // namespace

// Keeps bare pointers without taking ownership, so the dialogs have to live as long as the editor
// uses them.
void CAnimationEditor::Attach(CDialog* poseDialog, CDialog* animationDialog) {
    m_pPoseDialog = poseDialog;
    m_pAnimationDialog = animationDialog;
}

// Clears what the controls hold, not the library. Afterwards each slot list has "None" with null
// data as its entry 0, and other methods select index 0 to show a slot without a pose. The pose
// and animation lists get no such entry.
void CAnimationEditor::EmptyEditorLists() {
    if (CComboBox* list = List(m_pPoseDialog, ID_POSE_LIST)) list->RemoveAllItems();
    if (CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST)) list->RemoveAllItems();
    for (int k = 0; k < SLOT_COUNT; ++k) {
        if (CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k)) {
            list->RemoveAllItems();
            // An item fails only when memory runs out; the list then lacks it.
            platform::IgnoreResult(list->AddItem(NONE_ENTRY, nullptr));
            list->SetSelectedByIndex(0);
        }
        ShowSlotLook(k, nullptr);
    }
}

// An item fails only when memory runs out; the list then lacks it.
void CAnimationEditor::AddPoseToLists(CPose& pose) {
    // The list item points at the pose itself, so the pose has to be owned by the library already
    // and stay at its address until DeleteSelectedPose takes the entries out.
    if (CComboBox* list = List(m_pPoseDialog, ID_POSE_LIST))
        platform::IgnoreResult(list->AddItem(pose.m_szName, &pose));
    for (int k = 0; k < SLOT_COUNT; ++k)
        if (CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k))
            platform::IgnoreResult(list->AddItem(pose.m_szName, &pose));
}

void CAnimationEditor::AddAnimationToList(CAnimation& animation) {
    if (CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST))
        platform::IgnoreResult(list->AddItem(animation.m_szName, &animation));
}

// Null when the list is missing or nothing is selected.
CPose* CAnimationEditor::SelectedListPose() {
    const CComboBox* list = List(m_pPoseDialog, ID_POSE_LIST);
    return list ? static_cast<CPose*>(list->GetSelectedData()) : nullptr;
}

// Used when a pose is opened from outside its list, such as by a slot button. It ends playback and
// pause, selects the pose and loads the sliders.
void CAnimationEditor::ShowPose(CPose& pose) {
    if (CAnimationSystem* system = System()) {
        system->m_bPlaying = 0;
        system->m_bPaused = 0;
    }
    // The selection matters beyond its look: SliderToPose writes into the pose the list has
    // selected. Without this line the next slider move would change the pose selected before.
    if (CComboBox* list = List(m_pPoseDialog, ID_POSE_LIST)) list->SetSelectedByData(&pose);
    PoseToSliders(pose);
}

// Makes an animation current by its place in the list. Unlike ShowAnimation it leaves the name
// field, the time slider and the preview alone. With an index the list refuses, nothing changes.
void CAnimationEditor::SelectAnimation(int index) {
    CAnimationSystem* system = System();
    CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST);
    if (!system || !list || !list->SetSelectedByIndex(index)) return;
    system->m_nSegment = 0;
    system->m_fTime = 0;
    g_pCurrentAnimation = static_cast<CAnimation*>(list->GetSelectedData());
    if (g_pCurrentAnimation) ShowSlotFields(*g_pCurrentAnimation);
}

// Draws one slot as current and the other slots up to the last used one as filled. Slots after
// that keep their look. A slot number beyond the last leaves just filled ones, which takes the
// mark away.
void CAnimationEditor::MarkSlot(unsigned slot) {
    const CAnimationSystem* system = System();
    if (!system) return;
    for (unsigned i = 0; i <= system->m_nLastSlot && i < SLOT_COUNT; ++i)
        if (CTwoStateButton* button = m_pAnimationDialog ? m_pAnimationDialog->GetButton(ID_FIRST_SLOT_BUTTON + int(i)) : nullptr)
            button->GetElement(0)->rcTexture = i == slot ? SLOT_CURRENT : SLOT_FILLED;
    // The rectangles were written straight into the buttons, so the dialog has to be told that it
    // changed.
    if (m_pAnimationDialog) m_pAnimationDialog->Changed();
}

void CAnimationEditor::ShowTime(float fraction) {
    if (!g_pCurrentAnimation) return;
    // A fraction from 0 to 1 becomes a slider position, cut to a whole number: 0.25 gives 500. The
    // time slider's event does the reverse.
    SetSliderValue(m_pAnimationDialog, ID_TIME_SLIDER, int(fraction * 2000.0f));
}

// Writes every angle, so one beyond the slider's range is replaced by its clamped value. Use
// SliderToPose when only one angle has moved.
void CAnimationEditor::SlidersToPose() {
    for (int i = 0; i < ANGLE_COUNT; ++i) SliderToPose(i);
}

void CAnimationEditor::SliderToPose(int angle) {
    // The target is read from the list at each call, and the global follows it, even to null when
    // nothing is selected.
    g_pCurrentPose = SelectedListPose();
    if (!g_pCurrentPose) return;
    const float value = AngleFromSlider(g_anSliderValue[angle]);
    // Compared before writing, so moving a slider back to the same value does not count as an
    // unsaved change.
    if (g_pCurrentPose->m_afAngles[angle] != value) m_bUnsaved = true;
    g_pCurrentPose->m_afAngles[angle] = value;
}

void CAnimationEditor::PoseToSliders(CPose& pose) {
    // Set before ShowPoseStatus, which takes the name from this global.
    g_pCurrentPose = &pose;
    ShowPoseStatus();
    for (int i = 0; i < ANGLE_COUNT; ++i) {
        // Only the slider clamps: the car shows an angle beyond ±π as it is.
        g_anSliderValue[i] = SliderFromAngle(pose.m_afAngles[i]);
        SetSliderValue(m_pPoseDialog, ID_FIRST_POSE_SLIDER + i, g_anSliderValue[i]);
    }
}

// Makes the new pose from g_anSliderValue and not from the selected pose, so its angles are those
// the sliders can express. A missing or empty name field gives a pose with an empty name.
void CAnimationEditor::AddPoseFromSliders() {
    CAnimationSystem* system = System();
    if (!system) return;
    std::unique_ptr<CPose> pose = CAnimationSystem::NewPose();
    if (CEditBox* name = Field(m_pPoseDialog, ID_POSE_NAME)) {
        CopyName(pose->m_szName, name->GetText());
        // Emptied once the name is taken, so the hint shows again for the next pose.
        name->ClearText();
    }
    pose->m_nId = std::int32_t(system->AllocatePoseId());
    for (int i = 0; i < ANGLE_COUNT; ++i) pose->m_afAngles[i] = AngleFromSlider(g_anSliderValue[i]);
    // Ownership moves to the library here and the local pointer is empty afterwards. The code
    // below has to use the returned object.
    CPose& added = *system->AddPose(std::move(pose));
    AddPoseToLists(added);
    // Possible only after AddPoseToLists. From now on slider moves change the new pose, and the
    // one it was made from is left alone.
    if (CComboBox* list = List(m_pPoseDialog, ID_POSE_LIST)) list->SetSelectedByData(&added);
    g_pCurrentPose = &added;
    ShowPoseStatus();
    m_bUnsaved = true;
}

// Takes the pose out of the pose list, the slot lists and the slot buttons before the library
// removes it, so that none of them keeps a pointer to a removed pose.
void CAnimationEditor::DeleteSelectedPose() {
    CAnimationSystem* system = System();
    CPose* pose = SelectedListPose();
    // The library keeps at least one pose. This holds even if a caller did not ask through
    // ConfirmDelete.
    if (!system || !pose || system->m_Poses.size() <= 1) return;
    RemoveData(List(m_pPoseDialog, ID_POSE_LIST), pose);
    for (int k = 0; k < SLOT_COUNT; ++k) {
        CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k);
        // Read before the entry is removed, as the selection can no longer tell afterwards. A slot
        // that had chosen this pose falls back to "None".
        const bool chosen = list && list->GetSelectedData() == pose;
        RemoveData(list, pose);
        if (chosen) list->SetSelectedByIndex(0);
        // A separate test, because the user may have picked another pose in the list without
        // updating the animation. The button then still stands for the old one.
        if (m_apSlotPose[size_t(k)] == pose) ShowSlotLook(k, nullptr);
    }
    system->RemovePose(pose);
    m_bUnsaved = true;
    // Loads the sliders and the current pose from whatever the list has selected now.
    if (CPose* next = SelectedListPose()) ShowPose(*next);
}

// Returns the model's root to a default matrix and the sliders to angle 0.
void CAnimationEditor::ResetPose() {
    if (g_pCarModel && g_pCarModel->m_pRoot) g_pCarModel->m_pRoot->TransformationMatrix = platform::Matrix{};
    for (int i = 0; i < ANGLE_COUNT; ++i) {
        g_anSliderValue[i] = SLIDER_MIDDLE;
        SetSliderValue(m_pPoseDialog, ID_FIRST_POSE_SLIDER + i, SLIDER_MIDDLE);
    }
    // The reset is no mere view: it overwrites the angles of the selected pose, and marks unsaved
    // changes if one of them differed.
    SlidersToPose();
}

// Copies times and pose choices from the controls into the animation's slots. A slot keeps both
// the pointer and the pose's id, since LinkSlots finds the poses again by id.
void CAnimationEditor::ReadSlotFields(CAnimation& animation) {
    CAnimationSystem* system = System();
    for (int k = 0; k < SLOT_COUNT; ++k) {
        CPoseSlot& slot = animation.m_aSlots[size_t(k)];
        slot.m_fTime = FieldNumber(m_pAnimationDialog, ID_FIRST_SLOT_TIME + k);
        CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k);
        // The "None" entry carries null data, so choosing it and having no list at all both give a
        // slot without a pose.
        slot.m_pPose = list ? static_cast<CPose*>(list->GetSelectedData()) : nullptr;
        if (slot.m_pPose) {
            slot.m_nPoseId = slot.m_pPose->m_nId;
        } else {
            // The id of a slot without a pose. The list is set to "None" as well, in case it had
            // nothing selected.
            slot.m_nPoseId = -1;
            if (list) list->SetSelectedByIndex(0);
        }
        ShowSlotLook(k, slot.m_pPose);
    }
    // Comes after the loop, when the slots hold their new times and poses.
    if (system) system->SetPreviewRange(animation);
}

void CAnimationEditor::AddAnimationFromFields() {
    CAnimationSystem* system = System();
    if (!system) return;
    // Taken before the new animation joins the library, so an entry still without its id plays no
    // part in the choice.
    const std::int32_t id = system->NextAnimationId();
    // The library owns the object from here on. The reference is used to fill it in place.
    CAnimation& animation = *system->AddAnimation(std::make_unique<CAnimation>());
    animation.m_nId = id;
    if (const CEditBox* name = Field(m_pAnimationDialog, ID_ANIMATION_NAME)) CopyName(animation.m_szName, name->GetText());
    animation.m_fLeadIn = FieldNumber(m_pAnimationDialog, ID_LEAD_IN);
    animation.m_fLeadOut = FieldNumber(m_pAnimationDialog, ID_LEAD_OUT);
    ReadSlotFields(animation);
    // Added only now because the entry's text is the animation's name, which has to be filled in
    // first.
    AddAnimationToList(animation);
    if (CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST)) list->SetSelectedByData(&animation);
    g_pCurrentAnimation = &animation;
    m_bUnsaved = true;
}

// Overwrites the lead times and slots of the selected animation. The name is not read from its
// field, so the text of the list entry still fits.
void CAnimationEditor::UpdateAnimationFromFields() {
    CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST);
    CAnimation* animation = list ? static_cast<CAnimation*>(list->GetSelectedData()) : nullptr;
    if (!animation) return;
    g_pCurrentAnimation = animation;
    animation->m_fLeadIn = FieldNumber(m_pAnimationDialog, ID_LEAD_IN);
    animation->m_fLeadOut = FieldNumber(m_pAnimationDialog, ID_LEAD_OUT);
    ReadSlotFields(*animation);
    list->SetSelectedByData(animation);
    m_bUnsaved = true;
}

// Follows the same order as for poses: out of the list first, then out of the library, and the
// last animation stays.
void CAnimationEditor::DeleteSelectedAnimation() {
    CAnimationSystem* system = System();
    CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST);
    CAnimation* animation = list ? static_cast<CAnimation*>(list->GetSelectedData()) : nullptr;
    if (!system || !animation || system->m_Animations.size() <= 1) return;
    RemoveData(list, animation);
    system->RemoveAnimation(animation);
    m_bUnsaved = true;
    // The list's new selection becomes the current animation, so the fields and the global move on
    // to it.
    if (CAnimation* next = static_cast<CAnimation*>(list->GetSelectedData())) ShowAnimation(*next);
}

// The full switch to an animation: it rewinds playback, fills the name, lead and slot fields and
// restarts the preview. Whatever was typed in the fields is overwritten.
void CAnimationEditor::ShowAnimation(CAnimation& animation) {
    CAnimationSystem* system = System();
    if (!system) return;
    // Has to come before ShowTime, which does nothing while there is no current animation.
    g_pCurrentAnimation = &animation;
    system->m_nSegment = 0;
    system->m_fTime = 0;
    ShowTime(0);
    SetField(m_pAnimationDialog, ID_ANIMATION_NAME, animation.m_szName);
    ShowSlotFields(animation);
    // Last, because ShowSlotFields has just linked the slots and set the preview range.
    system->ResetPreview();
}

void CAnimationEditor::ShowSelectedAnimation() {
    const CComboBox* list = List(m_pAnimationDialog, ID_ANIMATION_LIST);
    auto* selected = list ? static_cast<CAnimation*>(list->GetSelectedData()) : nullptr;
    // An animation that is already current is not shown again, so entering the editor a second
    // time keeps values typed but not yet applied.
    if (selected && selected != g_pCurrentAnimation) ShowAnimation(*selected);
}

// Changes the controls only. The current animation, the slot buttons and the poses they open stay
// as they are until the fields are added or applied.
void CAnimationEditor::ClearAnimationFields() {
    SetField(m_pAnimationDialog, ID_ANIMATION_NAME, L"");
    SetField(m_pAnimationDialog, ID_LEAD_IN, FormatEditorNumber(0));
    SetField(m_pAnimationDialog, ID_LEAD_OUT, FormatEditorNumber(0));
    for (int k = 0; k < SLOT_COUNT; ++k) {
        SetField(m_pAnimationDialog, ID_FIRST_SLOT_TIME + k, FormatEditorNumber(0));
        if (CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k)) list->SetSelectedByIndex(0);
    }
}

// The lead values, the slot times and the slots linked by their identifiers.
void CAnimationEditor::ShowSlotFields(CAnimation& animation) {
    CAnimationSystem* system = System();
    if (!system) return;
    SetField(m_pAnimationDialog, ID_LEAD_IN, FormatEditorNumber(animation.m_fLeadIn));
    SetField(m_pAnimationDialog, ID_LEAD_OUT, FormatEditorNumber(animation.m_fLeadOut));
    // Has to run before the loop, which reads the pose pointers that linking sets from the ids.
    system->LinkSlots(animation);
    for (int k = 0; k < SLOT_COUNT; ++k) {
        const CPoseSlot& slot = animation.m_aSlots[size_t(k)];
        SetField(m_pAnimationDialog, ID_FIRST_SLOT_TIME + k, FormatEditorNumber(slot.m_fTime));
        CComboBox* list = List(m_pAnimationDialog, ID_FIRST_SLOT_LIST + k);
        // Falls back to "None" in two cases: the slot has no pose, or its pose is not in the list.
        // Otherwise the call inside the condition has already selected it.
        if (list && !(slot.m_pPose && list->SetSelectedByData(slot.m_pPose))) list->SetSelectedByIndex(0);
        ShowSlotLook(k, slot.m_pPose);
    }
    system->SetPreviewRange(animation);
}

// The sliders write into the selected pose at once; a user who means to make a new pose
// from it must see which one changes.
void CAnimationEditor::ShowPoseStatus() {
    // Reads g_pCurrentPose, so callers set that first. Without a current pose only the hint about
    // the key is shown.
    widgets::CStatic* status = m_pPoseDialog ? m_pPoseDialog->GetStatic(ID_POSE_STATUS) : nullptr;
    if (!status) return;
    const std::wstring name = g_pCurrentPose ? std::wstring(g_pCurrentPose->m_szName) : L"";
    status->SetText(g_pCurrentPose ? L"Sliders edit \u201C" + name + L"\u201D itself; to keep it, add a copy (+) first."
                                         L" Hold F for single steps."
                                   : L"Hold F for single steps.");
}

void CAnimationEditor::ShowSlotLook(int slot, CPose* pose) {
    // Remembered even when the button is missing. A click on a slot button opens this pose, not
    // the one chosen in the slot's list at that moment.
    m_apSlotPose[size_t(slot)] = pose;
    if (CTwoStateButton* button = m_pAnimationDialog ? m_pAnimationDialog->GetButton(ID_FIRST_SLOT_BUTTON + slot) : nullptr) {
        // This also wipes the mark of the current slot, which returns with the next MarkSlot.
        button->GetElement(0)->rcTexture = pose ? SLOT_FILLED : SLOT_EMPTY;
        m_pAnimationDialog->Changed();
    }
}

// The order matters: the controls have to exist and the dialogs be attached before
// EmptyEditorLists can find the lists and give them their "None" entries.
void CreateEditorControls(CDialog& poseDialog, CDialog& animationDialog) {
    CreatePoseEditorControls(poseDialog);
    CreateAnimationEditorControls(animationDialog);
    g_AnimationEditor.Attach(&poseDialog, &animationDialog);
    g_AnimationEditor.EmptyEditorLists();
}

bool IsEditorControlId(int id) {
    switch (id) {
    case ID_EDITOR_QUIT: case ID_TO_ANIMATION_EDITOR: case ID_TO_POSE_EDITOR: case ID_TO_PANEL_PAGE_2:
    case ID_LEAVE_EDITOR: case ID_SPARE_BUTTON: return true;
    default: break;
    }
    // Relies on the numbering of the ids. The pose list has to have the lowest and the last slot
    // button the highest id of one block, and any id between them counts as the editor's. Ids
    // outside both ranges belong in the switch above.
    return (id >= ID_FIRST_POSE_SLIDER && id <= ID_LAST_POSE_SLIDER) ||
           (id >= ID_POSE_LIST && id <= ID_FIRST_SLOT_BUTTON + SLOT_COUNT - 1);
}

// Handles one event from either dialog. Sliders and the first eight slot buttons are caught by id
// range, the rest by the switch. The system may be absent, so commands that need it test for it.
void OnEditorEvent(int id, widgets::CControl* control) {
    CAnimationEditor& editor = g_AnimationEditor;
    CDialog* pose = editor.PoseDialog();
    CDialog* animation = editor.AnimationDialog();
    CAnimationSystem* system = g_pAnimationSystem.get();
    if (id >= ID_FIRST_POSE_SLIDER && id <= ID_LAST_POSE_SLIDER) {
        // Without a slider the stored value stays and is written to the pose again.
        if (control && control->GetType() == widgets::CONTROL_SLIDER)
            g_anSliderValue[id - ID_FIRST_POSE_SLIDER] = static_cast<CSlider*>(control)->GetValue();
        // The other angles stay as they are, also those beyond the sliders' ±π.
        editor.SliderToPose(id - ID_FIRST_POSE_SLIDER);
        return;
    }
    if (id >= ID_FIRST_SLOT_BUTTON && id < ID_FIRST_SLOT_BUTTON + 8) {
        // A slot without a pose only has its button released.
        if (CPose* slotPose = editor.m_apSlotPose[size_t(id - ID_FIRST_SLOT_BUTTON)]) {
            editor.ShowPose(*slotPose);
            // The input dialog and the page shown are separate globals and have to change
            // together, or the user would see one editor and operate the other.
            g_nInputDialog = POSE_EDITOR_DIALOG;
            g_nPanelPage = PAGE_POSE_EDITOR;
        }
        ClearButton(animation, id);
        return;
    }
    switch (id) {
    case ID_POSE_LIST:
        // The list has made its selection already, so only the sliders need loading. Playback is
        // left running, unlike in ShowPose.
        if (CPose* selected = editor.SelectedListPose()) editor.PoseToSliders(*selected);
        break;
    case ID_ADD_POSE: editor.AddPoseFromSliders(); ClearButton(pose, id); break;
    case ID_DELETE_POSE:
        // Released before the question is asked, so the button does not stay pressed if the user
        // cancels.
        ClearButton(pose, id);
        if (CPose* selected = editor.SelectedListPose(); system && selected && ConfirmDelete("pose", selected->m_szName, system->m_Poses.size()))
            editor.DeleteSelectedPose();
        break;
    case ID_RESET_POSE: ClearButton(pose, id); editor.ResetPose(); break;
    case ID_TO_ANIMATION_EDITOR:
        ClearButton(pose, id);
        g_nPanelPage = PAGE_ANIMATION_EDITOR;
        g_nInputDialog = ANIMATION_EDITOR_DIALOG;
        break;
    case ID_TO_PANEL_PAGE_2:
        ClearButton(pose, id);
        g_nPanelPage = 2;
        g_nInputDialog = 3;
        break;
    case ID_LOAD: RunFileCommand(false); break;
    case ID_SAVE: RunFileCommand(true); break;
    case ID_EDITOR_QUIT:
        // The user may choose to stay.
        ClearButton(pose, id);
        ClearButton(animation, id);
        RequestQuit();
        break;
    case ID_ANIMATION_LIST: {
        CComboBox* list = List(animation, ID_ANIMATION_LIST);
        // Choosing the current animation again reloads it too, which drops typed values.
        if (CAnimation* selected = list ? static_cast<CAnimation*>(list->GetSelectedData()) : nullptr)
            editor.ShowAnimation(*selected);
        break;
    }
    case ID_ADD_ANIMATION: editor.AddAnimationFromFields(); ClearButton(animation, id); break;
    case ID_UPDATE_ANIMATION: editor.UpdateAnimationFromFields(); ClearButton(animation, id); break;
    case ID_DELETE_ANIMATION: {
        ClearButton(animation, id);
        CComboBox* list = List(animation, ID_ANIMATION_LIST);
        if (auto* selected = list ? static_cast<CAnimation*>(list->GetSelectedData()) : nullptr;
            system && selected && ConfirmDelete("animation", selected->m_szName, system->m_Animations.size()))
            editor.DeleteSelectedAnimation();
        break;
    }
    case ID_EXPORT_IDENTIFIERS:
        ClearButton(animation, id);
        if (system) ExportIdentifiers(*system);
        break;
    case ID_NO_ACTION:
        // Drops what was typed: the selected animation as it is in the library.
        ClearButton(animation, id);
        if (CComboBox* list = List(animation, ID_ANIMATION_LIST))
            if (auto* selected = static_cast<CAnimation*>(list->GetSelectedData())) editor.ShowAnimation(*selected);
        break;
    case ID_SPARE_BUTTON:
        ClearButton(pose, id);
        ClearButton(animation, id);
        editor.ClearAnimationFields();
        break;
    case ID_STEP_BACK: if (system) system->StepBack(); ClearButton(animation, id); break;
    case ID_STEP_FORWARD: if (system) system->StepForward(); ClearButton(animation, id); break;
    case ID_PLAY: if (system) system->Play(); ClearButton(animation, id); break;
    case ID_STOP: if (system) system->Stop(); ClearButton(animation, id); break;
    case ID_PAUSE: ClearButton(animation, id); if (system) system->TogglePause(); break;
    case ID_TIME_SLIDER:
        // The factor is 1 / 2000, so a thumb at 1500 seeks to 0.75 of the time.
        if (system && control && control->GetType() == widgets::CONTROL_SLIDER)
            system->Seek(float(static_cast<CSlider*>(control)->GetValue()) * 0.0005f);
        break;
    case ID_TO_POSE_EDITOR:
        ClearButton(animation, id);
        if (system) system->m_bPlaying = 0;
        g_nInputDialog = POSE_EDITOR_DIALOG;
        g_nPanelPage = PAGE_POSE_EDITOR;
        break;
    case ID_LEAVE_EDITOR:
        ClearButton(animation, id);
        LeaveEditor();
        break;
    default: ClearButton(animation, id); break;  // the slot buttons of slots 8 to 15
    }
}

void EnterEditor() {
    g_nAppMode = MODE_EDIT;
    g_nPanelPage = PAGE_ANIMATION_EDITOR;
    g_nInputDialog = ANIMATION_EDITOR_DIALOG;
    // The start-up file selects its first animation without showing it.
    g_AnimationEditor.ShowSelectedAnimation();
}

// Switches mode, dialog and page only. Unsaved changes stay marked and playback is not touched.
void LeaveEditor() {
    g_nAppMode = MODE_REVIEW;
    g_nInputDialog = 4;
    g_nPanelPage = 1;
}

// Judged by the dialog that receives input, not by the page, so code that opens an editor has to
// set g_nInputDialog.
bool IsEditorShown() { return g_nInputDialog == POSE_EDITOR_DIALOG || g_nInputDialog == ANIMATION_EDITOR_DIALOG; }

// Turns the model's bones straight from g_anSliderValue, without going through a pose, so the
// angles stay within what the sliders can show.
void PoseCarFromSliders(models::CModel& model) {
    if (g_nSliderPoseCalls < 10) {
        ++g_nSliderPoseCalls;
        // Only the shared values are reset. The thumbs in the dialog are not moved by this.
        std::fill(std::begin(g_anSliderValue), std::end(g_anSliderValue), SLIDER_MIDDLE);
    }
    if (!model.m_pRoot) return;
    // Starts at 1, so the three sliders of bone 0 have no effect here.
    for (int b = 1; b <= 9; ++b) {
        // Bones 5, 6 and 7 copy bone 4. For b = 6 the source is 4, so values 12, 13 and 14 are
        // used and the sliders of bone 6 are ignored.
        const int source = b >= 5 && b <= 7 ? 4 : b;
        models::SetFrameRotation(model, g_anBoneFrame[b], AngleFromSlider(g_anSliderValue[3 * source]),
                                 AngleFromSlider(g_anSliderValue[3 * source + 1]),
                                 AngleFromSlider(g_anSliderValue[3 * source + 2]));
    }
    // Once, after the loop, because the combined matrices build on the rotations just set.
    models::UpdateCombinedMatrices(model.m_pRoot, &g_mWorld);
}

std::wstring FormatEditorNumber(float value) {
    char text[64];
    // Always three decimals: 12.5 becomes "12.500" and 0 becomes "0.000". The largest float has 39
    // digits before the point, so with sign and decimals it still fits the 64 chars.
    std::snprintf(text, sizeof text, "%4.3f", double(value));
    return std::wstring(text, text + std::strlen(text));
}

// Takes the leading number and ignores what follows it, so "1.5s" gives 1.5. Empty text or text
// without a number gives 0, and a minus sign is accepted.
float ReadEditorNumber(const std::wstring& text) {
    std::string narrow;
    // Only the first 18 characters count. One outside ASCII becomes a question mark, which ends
    // the number at that point instead of being cut down to some other char that might be a digit.
    for (wchar_t c : Cut(text, 18)) narrow += c > 0 && c < 0x80 ? char(c) : '?';
    return float(std::atof(narrow.c_str()));
}
