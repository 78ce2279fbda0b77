// The animation editor on its two real dialogs and the committed car: the operations as
// the user drives them (clicks on the buttons, slider moves, list choices, typed fields),
// the slider pose of the frame step and the file command's round trips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "animation/animation_files.h"
#include "animation/editor.h"
#include "models/model.h"
#include "models/model_pose.h"
#include "platform/maths.h"
#include "shared/camera.h"
#include "shared/shell_state.h"
#include "widgets/dialog.h"
#include "widgets/widget_resources.h"

namespace {

using widgets::CComboBox;
using widgets::CDialog;
using widgets::CEditBox;
using platform::MessageType;

constexpr float PI = 3.14159265f;

// Adapts the dialogs' callback signature to the editor's. The event code and the user pointer are
// dropped, so the editor sees just the id and the control.
void ToEditor(unsigned, int id, widgets::CControl* control, void*) { OnEditorEvent(id, control); }

// An empty path stands for a cancelled file dialog: the chooser then returns false and leaves the
// caller's path alone.
std::filesystem::path g_chosenPath;
// The flag is ignored, so a save followed by a load uses the same file until a test sets another
// path.
bool ChooseTestPath(bool, std::filesystem::path& path) {
    if (g_chosenPath.empty()) return false;
    path = g_chosenPath;
    return true;
}

// The answers the questions get, in order (the first button once they run out), and the
// questions asked.
std::vector<int> g_answers;
// Each question is recorded before its answer is looked up, so the count is right even when the
// default answer 0 is given. Answers are button indexes and are used up from the front.
std::vector<std::string> g_questions;
int AnswerQuestion(const char* text, const std::vector<std::string>&) {
    g_questions.push_back(text);
    if (g_answers.empty()) return 0;
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}
// Texts reported by failed file commands. Tests that run several commands clear it in between, so
// that a count of one belongs to the last command.
std::vector<std::string> g_problems;
void RecordProblem(const std::string& text) { g_problems.push_back(text); }

// Fixture with both dialogs, a fresh animation system and the car. The editor, the system, the
// slider values and the chosen file are globals, so SetUp and TearDown must put back whatever a
// test can change; the car alone is shared by the whole suite because it is loaded once.
class Editor : public ::testing::Test {
protected:
    // Runs once for each suite that uses this fixture, so the derived EditorQuit loads the car
    // again. The two counters go back to zero first, or the second load would carry on from the
    // numbers of the first. The result is kept in a flag and checked in SetUp, where a failure
    // stops the test body from running.
    static void SetUpTestSuite() {
        g_nNextModelIndex = 0;
        g_nNamedFrameCount = 0;
        g_pCarModel = std::make_unique<models::CModel>();
        s_loaded = platform::Succeeded(g_pCarModel->Load(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "assets/zephra_6.X"));
        FillBoneTable();
    }
    static void TearDownTestSuite() { g_pCarModel.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_loaded);
        ResetShellState();
        g_mWorld = platform::Matrix{};
        g_nNextPoseId = 0;
        // 1000 is the middle of a slider and means angle 0; 0 means PI and 2000 means -PI, so
        // angle = (1000 - value) * PI / 1000.
        for (int& value : g_anSliderValue) value = 1000;
        for (CDialog* dialog : {&pose, &animation}) {
            dialog->Init(&resources);
            dialog->SetCallback(ToEditor);
        }
        CreateEditorControls(pose, animation);
        pose.SetPage(PAGE_POSE_EDITOR);
        animation.SetPage(PAGE_ANIMATION_EDITOR);
        g_pAnimationSystem = std::make_unique<CAnimationSystem>();
        g_pAnimationSystem->SetEditor(&g_AnimationEditor);
        // The chooser, the question and the problem reporter are replaced by the functions above,
        // so no test waits for a real window. TearDown passes nullptr to each to take them out
        // again.
        SetAnimationFileChooser(ChooseTestPath);
        SetEditorQuestion(AnswerQuestion);
        g_chosenPath.clear();
        g_answers.clear();
        g_questions.clear();
        // A save or load leaves its folder here as the starting folder of the next dialog, so it
        // is emptied to keep one test's folder out of the next.
        g_LastAnimFolder.clear();
        SetFileProblemReporter(RecordProblem);
        g_problems.clear();
    }
    // The system goes first and frees the poses. The global editor still holds slot pointers to
    // them, so it is then overwritten with a new one before another test can see them.
    void TearDown() override {
        g_pAnimationSystem.reset();
        g_AnimationEditor = CAnimationEditor{};
        SetAnimationFileChooser(nullptr);
        SetEditorQuestion(nullptr);
        SetFileProblemReporter(nullptr);
    }

    // A click in the middle of the control: the dialog's own message path.
    void Click(CDialog& dialog, int id) {
        // The lookup asks for the button kind as well as the id. A failed ASSERT leaves only this
        // helper, so the calling test goes on after a missing button.
        widgets::CControl* control = dialog.GetControl(id, widgets::CONTROL_BUTTON);
        ASSERT_NE(control, nullptr) << id;
        // The page in the context has to match the dialog that gets the message, so it is chosen
        // by the dialog's address.
        const widgets::DialogContext context{&dialog == &pose ? PAGE_POSE_EDITOR : PAGE_ANIMATION_EDITOR};
        const int x = control->m_x + control->m_width / 2, y = control->m_y + control->m_height / 2;
        // A click is a press and a release at the same point. For a control at x 275 with width 15
        // that is x = 275 + 15 / 2 = 282.
        for (MessageType type : {MessageType::LeftButtonDown, MessageType::LeftButtonUp}) {
            platform::Message message;
            message.type = type;
            message.x = x;
            message.y = y;
            dialog.MsgProc(message, context);
        }
        // These buttons act on a click and must not stay pressed in afterwards, so every click in
        // the tests checks this too.
        EXPECT_FALSE(dialog.GetButton(id)->GetChecked()) << "button " << id << " stays checked";
    }
    // The pose list is the one list on the pose dialog; any other id is looked up on the animation
    // dialog. Field does the same with the pose name.
    CComboBox& List(int id) { return *(id == ID_POSE_LIST ? pose : animation).GetComboBox(id); }
    CEditBox& Field(int id) { return *(id == ID_POSE_NAME ? pose : animation).GetEditBox(id); }
    // Adds through the name field and the button as a user would. The new pose becomes the
    // selected and current one, which later steps of many tests rely on.
    void AddPose(const std::wstring& name) {
        Field(ID_POSE_NAME).SetText(name);
        Click(pose, ID_ADD_POSE);
    }
    // Slot k shows the pose list's entry (0 "None", i + 1 the i-th pose) at the time.
    void SetSlot(int k, int entry, const std::wstring& time) {
        // This changes just the controls. The animation in the library takes the values when a
        // test then clicks add or update.
        List(ID_FIRST_SLOT_LIST + k).SetSelectedByIndex(entry);
        Field(ID_FIRST_SLOT_TIME + k).SetText(time);
    }
    // The state of a slot can be read only from its button's texture, so the tests compare this
    // rectangle with the three looks below.
    widgets::Rect SlotLook(int k) { return animation.GetButton(ID_FIRST_SLOT_BUTTON + k)->GetElement(0)->rcTexture; }

    static inline bool s_loaded = false;
    // Must stay above the dialogs: members are destroyed in reverse order, so the resources
    // outlive the dialogs that were given their address.
    widgets::CWidgetResources resources;
    CDialog pose, animation;
};

// The three looks lie side by side in one texture row, each 20 wide: filled from x 0, current from
// 20, empty from 40. Current marks the slot that playback has reached.
const widgets::Rect EMPTY{40, 360, 60, 380}, FILLED{0, 360, 20, 380}, CURRENT{20, 360, 40, 380};

TEST_F(Editor, TheTablesMakeEveryControlWithItsPlaceAndLook) {
    // 15 rows of one label and three sliders make 60, and with the 1, 9 and 3 other controls the
    // pose dialog holds 73. The animation dialog has a button, a list and a time field for each of
    // 16 slots, 48, and 71 controls in all. Adding a control means changing these sums.
    EXPECT_EQ(pose.Controls().size(), 1u + 15 * 4 + 9 + 3);
    EXPECT_EQ(animation.Controls().size(), 7u + 16 * 3 + 1 + 8 + 1 + 5 + 1);
    struct Case {
        CDialog* dialog;
        int id, kind, x, y, w, h;
    };
    // A sample from the tables, with places written as start + spacing * row. Rows are 12 apart in
    // the pose dialog, so row 9 gives 41 + 12 * 9 = 149, and 20 apart in the animation dialog, so
    // row 7 gives 48 + 20 * 7 = 188.
    const Case cases[] = {
        // The labels beside the sliders, not over their tracks.
        {&pose, 200, widgets::CONTROL_STATIC, 4, 41 + 12 * 9, 122, 15},
        {&pose, 215, widgets::CONTROL_STATIC, 4, 41 + 12 * 14, 122, 15},
        {&pose, 111, widgets::CONTROL_SLIDER, 128, 44, 122, 9},
        {&pose, 155, widgets::CONTROL_SLIDER, 382, 44 + 12 * 14, 122, 9},
        {&pose, 502, widgets::CONTROL_EDITBOX, 185, 2, 142, 18},
        {&animation, 605, widgets::CONTROL_BUTTON, 275, 48 + 20 * 7, 15, 15},
        {&animation, 555, widgets::CONTROL_COMBOBOX, 295, 48 + 20 * 7, 142, 15},
        // Wide enough for three decimals; the time slider beside the way out.
        {&animation, 575, widgets::CONTROL_EDITBOX, 455, 48 + 20 * 7, 52, 18},
        {&animation, 586, widgets::CONTROL_SLIDER, 70, 236, 430, 9},
        {&animation, 611, widgets::CONTROL_BUTTON, 2, 229, 60, 22},
    };
    for (const Case& c : cases) {
        const widgets::CControl* control = c.dialog->GetControl(c.id, c.kind);
        ASSERT_NE(control, nullptr) << c.id;
        // Comparing the four numbers as one vector prints the whole rectangle when any of them is
        // wrong.
        EXPECT_EQ((std::vector<int>{control->m_x, control->m_y, control->m_width, control->m_height}),
                  (std::vector<int>{c.x, c.y, c.w, c.h})) << c.id;
    }
    EXPECT_EQ(List(547).GetDropHeight(), 40);
    EXPECT_EQ(List(540).m_nHotkey, 79u);
    EXPECT_EQ(Field(560).GetText(), L"0.00");
    // The first x, 42, is larger than the second, 22; the rectangle has to be stored that way
    // round and not put in order.
    EXPECT_EQ(animation.GetButton(103)->GetElement(0)->rcTexture, (widgets::Rect{42, 405, 22, 424}));
    EXPECT_FALSE(animation.GetImage(580)->GetEnabled());
    EXPECT_EQ(pose.GetStatic(204)->GetText(), L"LEFT_FRONT_WING_EXT");
    EXPECT_EQ(pose.GetSlider(111)->GetValue(), 1000);
    EXPECT_EQ(List(541).GetNumItems(), 1) << "each slot list starts with None alone";
    for (int id : {ID_POSE_NAME, ID_ANIMATION_NAME}) {
        EXPECT_EQ(Field(id).GetText(), L"") << "a name field starts empty";
        EXPECT_FALSE(Field(id).GetPlaceholder().empty()) << "and says what it is for";
    }
    EXPECT_FALSE(pose.GetButton(ID_TO_PANEL_PAGE_2)->GetVisible()) << "covered by the pose name field";
    for (int id : {ID_LEAVE_EDITOR, ID_SPARE_BUTTON, ID_PLAY, ID_DELETE_ANIMATION})
        EXPECT_FALSE(animation.GetButton(id)->GetTooltip().empty()) << id;
}

TEST_F(Editor, AddPoseTakesTheNameEmptiesTheFieldAndSelectsItEverywhere) {
    AddPose(L"Wave");
    AddPose(L"A name far longer than twenty-eight characters");
    ASSERT_EQ(g_pAnimationSystem->m_Poses.size(), 2u);
    const CPose& second = *g_pAnimationSystem->m_Poses[1];
    // The name is cut to its first 28 characters, which here ends inside the last word.
    EXPECT_EQ(std::wstring(second.m_szName), L"A name far longer than twent");
    // SetUp sets the next id to 0, so the first pose gets 0 and the second 1.
    EXPECT_EQ(second.m_nId, 1);
    EXPECT_EQ(Field(ID_POSE_NAME).GetText(), L"");
    EXPECT_EQ(List(ID_POSE_LIST).GetSelectedData(), &second);
    EXPECT_EQ(g_pCurrentPose, &second);
    for (int k = 0; k < SLOT_COUNT; ++k) {
        // Three entries are None and the two poses, so the second pose is at index 2, one more
        // than its place in the pose list.
        EXPECT_EQ(List(ID_FIRST_SLOT_LIST + k).GetNumItems(), 3) << k;
        EXPECT_EQ(List(ID_FIRST_SLOT_LIST + k).GetItemData(2), &second) << k;
    }
    AddPose(L"");
    EXPECT_EQ(std::wstring(g_pAnimationSystem->m_Poses[2]->m_szName), L"") << "an empty name is taken as it is";
}

TEST_F(Editor, TheLastPoseAndTheLastAnimationCannotBeDeleted) {
    AddPose(L"only");
    // The delete is refused because this is the sole pose. The same holds for the single animation
    // below.
    Click(pose, ID_DELETE_POSE);
    EXPECT_EQ(g_pAnimationSystem->m_Poses.size(), 1u);
    Click(animation, ID_ADD_ANIMATION);
    Click(animation, ID_DELETE_ANIMATION);
    EXPECT_EQ(g_pAnimationSystem->m_Animations.size(), 1u);

    AddPose(L"second");
    // Entry 2 is the pose just added, which is also the selected one, so the delete below removes
    // a pose that a slot is showing.
    SetSlot(0, 2, L"1.5");
    Click(animation, ID_UPDATE_ANIMATION);
    Click(pose, ID_DELETE_POSE);
    ASSERT_EQ(g_pAnimationSystem->m_Poses.size(), 1u);
    EXPECT_EQ(List(ID_POSE_LIST).GetNumItems(), 1);
    EXPECT_EQ(List(ID_FIRST_SLOT_LIST).GetSelectedIndex(), 0) << "the slot falls back to None";
    EXPECT_EQ(SlotLook(0), EMPTY);
    EXPECT_EQ(g_AnimationEditor.m_apSlotPose[0], nullptr);
    EXPECT_EQ(g_pCurrentPose, g_pAnimationSystem->m_Poses[0].get()) << "the next pose is shown";

    Field(ID_ANIMATION_NAME).SetText(L"two");
    Click(animation, ID_ADD_ANIMATION);
    // Only the list's selection moves, with no event sent, so this also checks that delete takes
    // the animation selected in the list. The remaining one must then fill the fields.
    List(ID_ANIMATION_LIST).SetSelectedByIndex(0);
    Click(animation, ID_DELETE_ANIMATION);
    ASSERT_EQ(g_pAnimationSystem->m_Animations.size(), 1u);
    EXPECT_EQ(g_pCurrentAnimation, g_pAnimationSystem->m_Animations[0].get());
    EXPECT_EQ(Field(ID_ANIMATION_NAME).GetText(), L"two");
}

TEST_F(Editor, SlidersSetTheCurrentPoseAndResetPutsTheRootAtIdentity) {
    AddPose(L"p");
    // The second argument lets the slider send its event, which reaches the editor through the
    // dialog's callback. The two ends of the track give PI and -PI, so a higher value means a
    // smaller angle.
    pose.GetSlider(ID_FIRST_POSE_SLIDER + 4)->SetValue(0, true);
    pose.GetSlider(ID_FIRST_POSE_SLIDER + 5)->SetValue(2000, true);
    EXPECT_NEAR(g_pCurrentPose->m_afAngles[4], PI, 1e-6f);
    EXPECT_NEAR(g_pCurrentPose->m_afAngles[5], -PI, 1e-6f);
    EXPECT_EQ(g_anSliderValue[4], 0);

    // The root is turned first; without that an identity matrix after the reset would prove
    // nothing.
    g_pCarModel->m_pRoot->TransformationMatrix = platform::MatrixRotationY(1.0f);
    Click(pose, ID_RESET_POSE);
    const platform::Matrix& root = g_pCarModel->m_pRoot->TransformationMatrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(root.m[r][c], r == c ? 1.0f : 0.0f);
    for (int i = 0; i < ANGLE_COUNT; ++i) {
        EXPECT_EQ(g_anSliderValue[i], 1000);
        EXPECT_EQ(pose.GetSlider(ID_FIRST_POSE_SLIDER + i)->GetValue(), 1000);
        EXPECT_EQ(g_pCurrentPose->m_afAngles[i], 0.0f);
    }
}

TEST_F(Editor, ChoosingAPoseInTheListSetsTheSlidersFromItsAngles) {
    AddPose(L"a");
    AddPose(L"b");
    // 681 gives the angle (1000 - 681) * PI / 1000, about 1.002.
    pose.GetSlider(ID_FIRST_POSE_SLIDER)->SetValue(681, true);  // moves b, the selected pose
    List(ID_POSE_LIST).SetSelectedByIndex(0);
    // The selection was set by code and not by a click, so the test hands the list's event to the
    // editor itself.
    OnEditorEvent(ID_POSE_LIST, &List(ID_POSE_LIST));
    EXPECT_EQ(g_pCurrentPose, g_pAnimationSystem->m_Poses[0].get());
    EXPECT_EQ(g_anSliderValue[0], 1000);
    EXPECT_EQ(pose.GetSlider(ID_FIRST_POSE_SLIDER)->GetValue(), 1000);
    List(ID_POSE_LIST).SetSelectedByIndex(1);
    OnEditorEvent(ID_POSE_LIST, &List(ID_POSE_LIST));
    // The value went to an angle and back to a whole number, so it may come out one step off; the
    // slider must still agree exactly with the stored value.
    EXPECT_NEAR(g_anSliderValue[0], 681, 1);
    EXPECT_EQ(pose.GetSlider(ID_FIRST_POSE_SLIDER)->GetValue(), g_anSliderValue[0]);
}

TEST_F(Editor, AnAnimationWithAGapPlaysOnlyUpToTheGap) {
    for (const wchar_t* name : {L"p0", L"p1", L"p2"}) AddPose(name);
    SetSlot(0, 1, L"0");
    SetSlot(1, 2, L"1.5");
    // The slot between two filled ones is set to None but keeps a time, which makes the gap.
    SetSlot(2, 0, L"2");
    SetSlot(3, 3, L"3.25");
    Field(ID_ANIMATION_NAME).SetText(L"gap");
    Click(animation, ID_ADD_ANIMATION);
    ASSERT_NE(g_pCurrentAnimation, nullptr);
    // Animation ids start at 1, while pose ids start at 0.
    EXPECT_EQ(g_pCurrentAnimation->m_nId, 1);
    // After adding, the last slot and the end time still span the gap: slot 3 at 3.25. Play is
    // what shortens the range.
    EXPECT_EQ(g_pAnimationSystem->m_nLastSlot, 3u);
    EXPECT_FLOAT_EQ(g_pAnimationSystem->m_fEndTime, 3.25f);
    EXPECT_EQ(g_pCurrentAnimation->m_aSlots[2].m_nPoseId, -1);
    // List entry 3 is the third pose, whose id is 2. An empty slot holds -1, as 0 is a valid pose
    // id.
    EXPECT_EQ(g_pCurrentAnimation->m_aSlots[3].m_nPoseId, 2);
    EXPECT_EQ((std::vector<widgets::Rect>{SlotLook(0), SlotLook(1), SlotLook(2), SlotLook(3), SlotLook(4)}),
              (std::vector<widgets::Rect>{FILLED, FILLED, EMPTY, FILLED, EMPTY}));

    Click(animation, ID_PLAY);
    // Slots 0 and 1 are filled and slot 2 is empty, so playing ends at the time of slot 1.
    EXPECT_FLOAT_EQ(g_pAnimationSystem->m_fEndTime, 1.5f);
    EXPECT_EQ(SlotLook(0), CURRENT);
    float longest = 0;
    // 60 frames of 0.1 are 6 seconds, four times the 1.5 that may be played, so the end is reached
    // several times over. Two slots make one segment, number 0.
    for (int frame = 0; frame < 60; ++frame) {
        g_pAnimationSystem->UpdatePreview(0.1f);
        EXPECT_LE(g_pAnimationSystem->m_nSegment, 0u);
        longest = std::max(longest, g_pAnimationSystem->m_fTime);
    }
    EXPECT_LE(longest, 1.5f);
    // The time slider runs from 0 to 2000 over the played range and not over the whole animation:
    // at time 0.75 of 1.5 it stands at 1000.
    EXPECT_EQ(animation.GetSlider(ID_TIME_SLIDER)->GetValue(), int(g_pAnimationSystem->m_fTime / 1.5f * 2000));
}

TEST_F(Editor, UpdateEmptiesASlotSetToNoneAndKeepsItsTypedTime) {
    for (const wchar_t* name : {L"p0", L"p1", L"p2"}) AddPose(name);
    // Slots 0, 1 and 2 get the three poses at times 0, 1 and 2; k + 1 skips the None entry.
    for (int k = 0; k < 3; ++k) SetSlot(k, k + 1, std::to_wstring(k));
    Field(ID_ANIMATION_NAME).SetText(L"three");
    Click(animation, ID_ADD_ANIMATION);
    SetSlot(2, 0, L"7.5");
    Field(ID_ANIMATION_NAME).SetText(L"renamed");
    Field(ID_LEAD_OUT).SetText(L"0.25");
    // The time field of a slot in the second half, typed along with the lead-out, shows whether
    // the two fields are kept apart.
    Field(ID_FIRST_SLOT_TIME + 8).SetText(L"9");
    Click(animation, ID_UPDATE_ANIMATION);
    const CAnimation& updated = *g_pCurrentAnimation;
    EXPECT_EQ(updated.m_aSlots[2].m_nPoseId, -1);
    EXPECT_EQ(updated.m_aSlots[2].m_pPose, nullptr);
    // An empty slot is marked by its id and its null pointer, not by its time, so the typed 7.5 is
    // kept for when a pose is chosen again.
    EXPECT_FLOAT_EQ(updated.m_aSlots[2].m_fTime, 7.5f);
    EXPECT_EQ(SlotLook(2), EMPTY);
    EXPECT_EQ(std::wstring(updated.m_szName), L"three") << "update keeps the name";
    EXPECT_FLOAT_EQ(updated.m_fLeadOut, 0.25f) << "the time of slot 8 does not touch the lead-out";
    // With slot 2 emptied, the highest filled slot drops from 2 to 1.
    EXPECT_EQ(g_pAnimationSystem->m_nLastSlot, 1u);
}

TEST_F(Editor, ShowingAnAnimationEmptiesASlotWhosePoseWasDeleted) {
    for (const wchar_t* name : {L"keep", L"gone"}) AddPose(name);
    SetSlot(0, 1, L"0");
    SetSlot(1, 2, L"1");
    Click(animation, ID_ADD_ANIMATION);
    List(ID_POSE_LIST).SetSelectedByIndex(1);
    Click(pose, ID_DELETE_POSE);
    // Deleting a pose clears the slot controls but does not go through the stored animations. The
    // old id stays in the slot until the animation is shown, and showing is what replaces it with
    // -1.
    ASSERT_EQ(g_pCurrentAnimation->m_aSlots[1].m_nPoseId, 1) << "the slot still names the deleted pose";
    List(ID_ANIMATION_LIST).SetSelectedByIndex(0);
    OnEditorEvent(ID_ANIMATION_LIST, &List(ID_ANIMATION_LIST));
    EXPECT_EQ(g_pCurrentAnimation->m_aSlots[1].m_nPoseId, -1);
    EXPECT_EQ(List(ID_FIRST_SLOT_LIST + 1).GetSelectedIndex(), 0);
    // The time outlives the pose and comes back with three decimals.
    EXPECT_EQ(Field(ID_FIRST_SLOT_TIME + 1).GetText(), L"1.000");
    EXPECT_EQ(SlotLook(1), EMPTY);
    EXPECT_EQ(g_pAnimationSystem->m_nLastSlot, 0u);
}

TEST_F(Editor, SlotButtonsGoToTheirPoseOnlyWhenTheSlotHasOne) {
    for (const wchar_t* name : {L"p0", L"p1"}) AddPose(name);
    // Slot 1 gets the first pose while the second one is current, so the jump below has to change
    // the selected pose as well as the page.
    SetSlot(1, 1, L"1");
    Click(animation, ID_ADD_ANIMATION);
    EnterEditor();
    // Slot 0 is empty, so the click must leave the dialog and the page as they are.
    Click(animation, ID_FIRST_SLOT_BUTTON + 0);
    EXPECT_EQ(g_nInputDialog, ANIMATION_EDITOR_DIALOG);
    EXPECT_EQ(g_nPanelPage, PAGE_ANIMATION_EDITOR);
    Click(animation, ID_FIRST_SLOT_BUTTON + 1);
    EXPECT_EQ(g_nInputDialog, POSE_EDITOR_DIALOG);
    EXPECT_EQ(g_nPanelPage, PAGE_POSE_EDITOR);
    EXPECT_EQ(g_pCurrentPose, g_pAnimationSystem->m_Poses[0].get());
    EXPECT_EQ(List(ID_POSE_LIST).GetSelectedIndex(), 0);
}

TEST_F(Editor, TheEditorIsEnteredAndLeftThroughItsPages) {
    EnterEditor();
    // The dialog and page are given as plain numbers here, so renumbering their constants makes
    // this fail: 1 and 12 are the animation editor, 0 and 13 the pose editor.
    EXPECT_EQ((std::vector<int>{g_nAppMode, g_nInputDialog, g_nPanelPage}), (std::vector<int>{MODE_EDIT, 1, 12}));
    EXPECT_TRUE(IsEditorShown());
    // Playback is switched on by hand to see that going to the pose editor stops it.
    g_pAnimationSystem->m_bPlaying = 1;
    Click(animation, ID_TO_POSE_EDITOR);
    EXPECT_EQ((std::vector<int>{g_nInputDialog, g_nPanelPage, g_pAnimationSystem->m_bPlaying}), (std::vector<int>{0, 13, 0}));
    Click(pose, ID_TO_ANIMATION_EDITOR);
    EXPECT_EQ((std::vector<int>{g_nInputDialog, g_nPanelPage}), (std::vector<int>{1, 12}));
    Click(animation, ID_LEAVE_EDITOR);
    EXPECT_EQ((std::vector<int>{g_nAppMode, g_nInputDialog, g_nPanelPage}), (std::vector<int>{MODE_REVIEW, 4, 1}));
    EXPECT_FALSE(IsEditorShown());
}

TEST_F(Editor, TheSliderPoseTurnsBonesOneToNineWithFourToSevenTogether) {
    models::ModelFrame* root = g_pCarModel->m_pRoot;
    // A copy, because the calls below write to the same model.
    const platform::Matrix rootBefore = root->TransformationMatrix;
    for (int call = 0; call < 10; ++call) PoseCarFromSliders(*g_pCarModel);  // the first ten reset the values
    // Each value is different, 975, 950, 925 and so on, so an angle taken from the wrong slider
    // gives another matrix.
    for (int i = 0; i < ANGLE_COUNT; ++i) g_anSliderValue[i] = 1000 - 25 * (i + 1);
    PoseCarFromSliders(*g_pCarModel);
    for (int b = 1; b <= 9; ++b) {
        // Bones 4 to 7 share the values of bone 4: bone 6 is expected to use sliders 12, 13 and
        // 14, not 18, 19 and 20. The other bones use three sliders from 3 * b on.
        const int source = b >= 5 && b <= 7 ? 4 : b;
        // The posed matrix must be copied before SetFrameRotation writes the expected rotation
        // into the same frame; with a reference the test would compare the matrix with itself.
        const platform::Matrix actual = models::NamedFrame(*g_pCarModel, g_anBoneFrame[b])->TransformationMatrix;
        models::SetFrameRotation(*g_pCarModel, g_anBoneFrame[b], AngleFromSlider(g_anSliderValue[3 * source]),
                                 AngleFromSlider(g_anSliderValue[3 * source + 1]),
                                 AngleFromSlider(g_anSliderValue[3 * source + 2]));
        const platform::Matrix expected = models::NamedFrame(*g_pCarModel, g_anBoneFrame[b])->TransformationMatrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "bone " << b;
    }
    // Sliders 0 to 2 were moved too, so an exact match shows that their values are not applied to
    // the root.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(root->TransformationMatrix.m[r][c], rootBefore.m[r][c]) << "bone 0 stays";
}

TEST_F(Editor, LeadValuesSurviveSaveAndLoadInBothKinds) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zephra_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AddPose(L"p0");
    SetSlot(0, 1, L"0.5");
    Field(ID_ANIMATION_NAME).SetText(L"lead");
    Field(ID_LEAD_IN).SetText(L"1.25");
    Field(ID_LEAD_OUT).SetText(L"-2.5");
    Click(animation, ID_ADD_ANIMATION);
    for (const char* name : {"round.xml", "round.ptz"}) {
        SCOPED_TRACE(name);
        g_chosenPath = folder / name;
        Click(animation, ID_SAVE);
        EXPECT_EQ(g_szLastAnimFile, std::filesystem::path(name).wstring());
        EXPECT_TRUE(std::filesystem::exists(g_chosenPath));
        // Cleared so that the 1 seen after the load can only come from the load. The lead fields
        // are overwritten next for the same reason.
        g_bResetTrackball = 0;
        Field(ID_LEAD_IN).SetText(L"0.00");
        Field(ID_LEAD_OUT).SetText(L"0.00");
        // Saving was done from the animation dialog and loading is done from the pose dialog, so
        // both are seen to reach the file command.
        Click(pose, ID_LOAD);
        EXPECT_EQ(g_bResetTrackball, 1);
        // Still one animation: a load replaces the library and does not add to it.
        ASSERT_EQ(g_pAnimationSystem->m_Animations.size(), 1u);
        List(ID_ANIMATION_LIST).SetSelectedByIndex(0);
        OnEditorEvent(ID_ANIMATION_LIST, &List(ID_ANIMATION_LIST));
        EXPECT_EQ(Field(ID_LEAD_IN).GetText(), L"1.250");
        EXPECT_EQ(Field(ID_LEAD_OUT).GetText(), L"-2.500");
        EXPECT_EQ(Field(ID_FIRST_SLOT_TIME).GetText(), L"0.500");
        // The slot list must point at the newly loaded pose, as the one it held before the load is
        // gone.
        EXPECT_EQ(List(ID_FIRST_SLOT_LIST).GetSelectedData(), g_pAnimationSystem->m_Poses[0].get());
    }
    g_chosenPath.clear();
    const std::size_t poses = g_pAnimationSystem->m_Poses.size();
    Click(animation, ID_LOAD);
    EXPECT_EQ(g_pAnimationSystem->m_Poses.size(), poses) << "a cancelled dialog changes nothing";
    std::filesystem::remove_all(folder);
}

TEST_F(Editor, TheFileCommandKeepsNonAsciiNamesAndRefusesOverlongPaths) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zephra_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AddPose(L"p0");
    // The accented letters and the curly apostrophe have to survive both in the name on disk and
    // in the wide name kept by the editor.
    g_chosenPath = folder / "Pos\u00e9s d\u2019\u00e9t\u00e9.xml";
    Click(animation, ID_SAVE);
    EXPECT_TRUE(std::filesystem::exists(g_chosenPath));
    EXPECT_EQ(g_szLastAnimFile, L"Pos\u00e9s d\u2019\u00e9t\u00e9.xml");

    const std::wstring before = g_szLastAnimFile;
    // The name is sized from the folder so that the full path has an exact length: a folder of 20
    // characters gives 20 + 1 + 239 = 260, one too many.
    g_chosenPath = folder / (std::string(259 - folder.string().size(), 'x'));  // 260 with the slash
    Click(animation, ID_SAVE);
    EXPECT_FALSE(std::filesystem::exists(g_chosenPath));
    EXPECT_EQ(g_szLastAnimFile, before);
    // One character less, 259 in all, is the longest path accepted. The name has no extension and
    // is still saved as given.
    g_chosenPath = folder / (std::string(258 - folder.string().size(), 'x'));
    Click(animation, ID_SAVE);
    EXPECT_TRUE(std::filesystem::exists(g_chosenPath)) << "259 characters are taken";
    g_chosenPath.clear();
    std::filesystem::remove_all(folder);
}

TEST_F(Editor, AFailedSaveOrLoadIsToldAndLeavesTheLibraryAsItWas) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zephra_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "folder.ptz");
    // Opening a pipe for reading waits until something writes to it, so a load that did not check
    // the file's kind first would hang here.
    ASSERT_EQ(::mkfifo((folder / "fifo.xml").c_str(), 0600), 0);
    // The extension and the first line look right but the content is no animation, so the load has
    // to judge by the content.
    std::ofstream(folder / "user.xml") << "<?TZ_xml KIVO USER DATA version=\"0.5\"?>\r\n<SCORE>7</SCORE>\r\n";
    AddPose(L"kept");
    AddPose(L"also kept");
    struct Case {
        bool save;
        std::filesystem::path path;
        const char* says;
    };
    // The saves go to a place where no file can be made and to a name held by a folder. The loads
    // meet a pipe, a folder, a missing file and one with other content.
    const Case cases[] = {
        {true, "/proc/zephra_editor.xml", "could not be saved"},
        {true, folder / "folder.ptz", "could not be saved"},
        {false, folder / "fifo.xml", "not a file that can be loaded"},
        {false, folder / "folder.ptz", "not a file that can be loaded"},
        {false, folder / "missing.ptz", "does not exist"},
        {false, folder / "user.xml", "not an animation file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        g_problems.clear();
        g_chosenPath = c.path;
        Click(animation, c.save ? ID_SAVE : ID_LOAD);
        // Exactly one report for each failure, and it must give both the reason and the path.
        ASSERT_EQ(g_problems.size(), 1u);
        EXPECT_NE(g_problems[0].find(c.says), std::string::npos) << g_problems[0];
        EXPECT_NE(g_problems[0].find(c.path.string()), std::string::npos) << g_problems[0];
        EXPECT_EQ(g_pAnimationSystem->m_Poses.size(), 2u);
        EXPECT_EQ(List(ID_POSE_LIST).GetNumItems(), 2);
        // None and the two poses, checked on the last slot's list to see that none of the lists
        // was emptied on the way.
        EXPECT_EQ(List(ID_FIRST_SLOT_LIST + 15).GetNumItems(), 3);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.ptz"));
    // What stayed is what a save then writes, and a load reads back, without a word.
    g_problems.clear();
    // A save and a load that work show that the failures left nothing half done behind.
    g_chosenPath = folder / "after.xml";
    Click(animation, ID_SAVE);
    Click(animation, ID_LOAD);
    EXPECT_TRUE(g_problems.empty());
    EXPECT_EQ(List(ID_POSE_LIST).GetNumItems(), 2);
    g_chosenPath.clear();
    std::filesystem::remove_all(folder);
}

// The identifiers go to the working folder; a name taken there by a folder is told, and
// a second try once it is free writes them.
TEST_F(Editor, AFailedExportOfTheIdentifiersIsTold) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zephra_export_" + std::to_string(::getpid()));
    // A folder with the export's own name makes writing the file fail.
    std::filesystem::create_directories(folder / ANIMATION_ENUM_FILE);
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back before the folder is
    // removed, or later tests would run in a folder that no longer exists.
    std::filesystem::current_path(folder);
    AddPose(L"kept");
    Click(animation, ID_EXPORT_IDENTIFIERS);
    ASSERT_EQ(g_problems.size(), 1u);
    EXPECT_NE(g_problems[0].find((folder / ANIMATION_ENUM_FILE).string()), std::string::npos) << g_problems[0];
    EXPECT_TRUE(std::filesystem::is_directory(folder / ANIMATION_ENUM_FILE));
    g_problems.clear();
    // The plain remove works because the failed export left the folder empty.
    std::filesystem::remove(folder / ANIMATION_ENUM_FILE);
    Click(animation, ID_EXPORT_IDENTIFIERS);
    EXPECT_TRUE(g_problems.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ANIMATION_ENUM_FILE));
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

// A file far larger than ours through the file command in both kinds, into the real lists.
TEST_F(Editor, ALargeFileLoadsWholeIntoEveryList) {
    // With 16 slots this makes 1250 animations, which together use each pose exactly once.
    constexpr int POSES = 20000, ANIMATIONS = POSES / SLOT_COUNT;
    CAnimationSystem& system = *g_pAnimationSystem;
    for (int i = 0; i < POSES; ++i) {
        std::unique_ptr<CPose> made = CAnimationSystem::NewPose();
        made->m_nId = i;
        const std::wstring name = L"P" + std::to_wstring(i);
        // The copy writes no terminator, so the name has to be zeroed when the pose is made. The
        // longest, P19999, has 6 characters and fits well within 28.
        std::copy(name.begin(), name.end(), made->m_szName);
        // The angles run from -3.00 to 2.99 in steps of 0.01, inside the range of the sliders.
        for (int a = 0; a < ANGLE_COUNT; ++a) made->m_afAngles[a] = float((i + a) % 600) * 0.01f - 3.0f;
        system.AddPose(std::move(made));
    }
    for (int i = 0; i < ANIMATIONS; ++i) {
        auto made = std::make_unique<CAnimation>();
        made->m_nId = i + 1;
        for (int k = 0; k < SLOT_COUNT; ++k) {
            // Animation i takes the poses from i * SLOT_COUNT on, so slot 7 of animation 2 shows
            // pose 39.
            CPose* shown = system.m_Poses[std::size_t(i * SLOT_COUNT + k)].get();
            made->m_aSlots[std::size_t(k)] = {shown->m_nId, shown, 0.5f * float(k)};
        }
        system.AddAnimation(std::move(made));
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zephra_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The library that the first pass loads is what the second pass saves, so the second kind also
    // proves the first.
    for (const char* name : {"large.xml", "large.ptz"}) {
        SCOPED_TRACE(name);
        g_chosenPath = folder / name;
        Click(animation, ID_SAVE);
        Click(animation, ID_LOAD);
        EXPECT_TRUE(g_problems.empty());
        ASSERT_EQ(system.m_Poses.size(), std::size_t(POSES));
        ASSERT_EQ(system.m_Animations.size(), std::size_t(ANIMATIONS));
        EXPECT_EQ(List(ID_POSE_LIST).GetNumItems(), POSES);
        EXPECT_EQ(List(ID_ANIMATION_LIST).GetNumItems(), ANIMATIONS);
        for (int k = 0; k < SLOT_COUNT; ++k) EXPECT_EQ(List(ID_FIRST_SLOT_LIST + k).GetNumItems(), POSES + 1) << k;
        const CPose& last = *system.m_Poses.back();
        EXPECT_EQ(std::wstring(last.m_szName), L"P19999");
        EXPECT_EQ(List(ID_POSE_LIST).GetItemData(POSES - 1), &last);
        // The same formula as above for pose 19999: 19999 % 600 is 199, so its first angle is 1.99
        // - 3 = -1.01.
        for (int a = 0; a < ANGLE_COUNT; ++a) EXPECT_NEAR(last.m_afAngles[a], float((POSES - 1 + a) % 600) * 0.01f - 3.0f, 1e-6f);
        const CAnimation& lastAnimation = *system.m_Animations.back();
        // Slot 7 of the last animation shows pose 20000 - 16 + 7 = 19991. Its pointer must lead to
        // the loaded pose, found again through the stored id.
        EXPECT_EQ(lastAnimation.m_aSlots[7].m_pPose, system.m_Poses[POSES - SLOT_COUNT + 7].get());
        EXPECT_EQ(g_pCurrentPose, system.m_Poses.front().get()) << "the first pose is shown";
        // The loaded ids run from 0 to 19999, so the next new pose gets 20000 and cannot share an
        // id.
        EXPECT_EQ(g_nNextPoseId, std::uint32_t(POSES));
    }
    g_chosenPath.clear();
    std::filesystem::remove_all(folder);
}

TEST_F(Editor, AnglesBeyondTheSlidersStayAsTheyAre) {
    AddPose(L"wide");
    CPose& wide = *g_pCurrentPose;
    // 4.0 lies beyond PI and would need the slider value 1000 - 4000 / PI, about -273, which the
    // track does not have.
    wide.m_afAngles[0] = 4.0f;
    wide.m_afAngles[5] = -5.0f;  // bone 1, shown on the car by the slider pose
    g_AnimationEditor.ShowPose(wide);
    EXPECT_EQ(pose.GetSlider(ID_FIRST_POSE_SLIDER)->GetValue(), 0) << "the slider clamps";
    EXPECT_EQ(pose.GetSlider(ID_FIRST_POSE_SLIDER + 5)->GetValue(), 2000);
    // One step of the slider value is PI / 1000, about 0.00314, so the tolerance allows for one
    // step of rounding. The stored value is not clamped, although the slider is.
    EXPECT_NEAR(AngleFromSlider(g_anSliderValue[0]), 4.0f, 0.0032f) << "the car shows the angle as it is";
    EXPECT_NEAR(AngleFromSlider(g_anSliderValue[5]), -5.0f, 0.0032f);

    // 500 gives (1000 - 500) * PI / 1000 = PI / 2. If this event read all sliders back, the two
    // wide angles would be cut to PI and -PI.
    pose.GetSlider(ID_FIRST_POSE_SLIDER + 10)->SetValue(500, true);
    EXPECT_NEAR(wide.m_afAngles[10], PI / 2, 1e-6f);
    EXPECT_EQ(wide.m_afAngles[0], 4.0f) << "touching one slider changes only its angle";
    EXPECT_EQ(wide.m_afAngles[5], -5.0f);
    EXPECT_NEAR(AngleFromSlider(g_anSliderValue[5]), -5.0f, 0.0032f);
    // Only touching its own slider replaces a wide angle, here with 0.
    pose.GetSlider(ID_FIRST_POSE_SLIDER)->SetValue(1000, true);
    EXPECT_EQ(wide.m_afAngles[0], 0.0f);
    EXPECT_EQ(wide.m_afAngles[5], -5.0f);
}

TEST(EditorNumbers, AreShownWithThreeDecimalsAndReadAsAtofDoes) {
    EXPECT_EQ(FormatEditorNumber(0.0f), L"0.000");
    EXPECT_EQ(FormatEditorNumber(-2.5f), L"-2.500");
    // The nearest float is 12345.677734375, which rounds to the text given.
    EXPECT_EQ(FormatEditorNumber(12345.678f), L"12345.678");
    // Reading skips leading blanks, stops at the first character that is no part of a number, and
    // gives 0 when there is none. Exponents count: -0.5e1 is -5. The text after the overlong one
    // has exactly 18 characters, so its .5 is still read.
    const struct {
        const wchar_t* text;
        float value;
    } cases[] = {
        {L"1.5", 1.5f}, {L"  2.25s", 2.25f}, {L"abc", 0.0f}, {L"", 0.0f}, {L"-0.5e1", -5.0f},
        {L"000000000000000001.5", 1.0f},  // only the first 18 characters count
        {L"0000000000000001.5", 1.5f}, {L"3\u00e9", 3.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadEditorNumber(c.text), c.value) << std::wstring(c.text).size();
}

}  // namespace

// The editor fixture with a folder of its own for tests that save and then ask to quit. The folder
// is removed even when a test stops early, because TearDown still runs.
class EditorQuit : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        folder = std::filesystem::temp_directory_path() / ("zephra_quit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        Editor::TearDown();
    }
    // Ends with the toy asked to quit; true when it quits.
    bool Quit() {
        // Cleared first so that the result belongs to this request and not to an earlier one.
        g_bQuit = 0;
        RequestQuit();
        return g_bQuit == 1;
    }
    std::filesystem::path folder;
};

TEST_F(EditorQuit, EveryEditOfTheLibraryIsUnsavedUntilASave) {
    // Two poses and two animations, so that the deletes in the cases below are not refused for
    // being the last of their kind.
    AddPose(L"first");
    AddPose(L"second");
    Click(animation, ID_ADD_ANIMATION);
    Click(animation, ID_ADD_ANIMATION);
    // This path stays chosen, so each save and the load in the rest of the test use the same file.
    g_chosenPath = folder / "all.xml";
    Click(animation, ID_SAVE);
    ASSERT_FALSE(g_AnimationEditor.HasUnsavedChanges()) << "a save keeps everything";
    struct Case {
        const char* edit;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"add pose", [&] { AddPose(L"more"); }},
        {"move a pose slider", [&] {
             // Set without an event, which is then sent by hand with the same id and control the
             // dialog would pass.
             pose.GetSlider(ID_FIRST_POSE_SLIDER + 4)->SetValue(400);
             OnEditorEvent(ID_FIRST_POSE_SLIDER + 4, pose.GetSlider(ID_FIRST_POSE_SLIDER + 4));
         }},
        {"reset pose", [&] { Click(pose, ID_RESET_POSE); }},
        {"delete pose", [&] { Click(pose, ID_DELETE_POSE); }},
        {"add animation", [&] { Click(animation, ID_ADD_ANIMATION); }},
        {"update animation", [&] { Click(animation, ID_UPDATE_ANIMATION); }},
        {"delete animation", [&] { Click(animation, ID_DELETE_ANIMATION); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // The pose sliders start away from the pose so that a reset changes it.
        pose.GetSlider(ID_FIRST_POSE_SLIDER)->SetValue(700);
        OnEditorEvent(ID_FIRST_POSE_SLIDER, pose.GetSlider(ID_FIRST_POSE_SLIDER));
        // Saving puts the flag back before each case, so the change seen afterwards comes from
        // that one edit.
        Click(animation, ID_SAVE);
        ASSERT_FALSE(g_AnimationEditor.HasUnsavedChanges());
        c.run();
        EXPECT_TRUE(g_AnimationEditor.HasUnsavedChanges());
    }
    Click(animation, ID_LOAD);
    EXPECT_FALSE(g_AnimationEditor.HasUnsavedChanges()) << "the loaded library is the file's";
    const platform::FileDialogRequest next = AnimationFileRequest(true);
    EXPECT_EQ(next.folder, folder) << "the dialog comes back where the user was";
    EXPECT_EQ(next.proposedName, "all.xml");
    g_questions.clear();
    EXPECT_TRUE(Quit());
    EXPECT_TRUE(g_questions.empty()) << "nothing to lose, nothing asked";
}

TEST_F(EditorQuit, UnsavedEditsAskSaveDiscardOrCancelBeforeTheToyEnds) {
    // The order is that of the question's buttons, as the answers are button indexes: 0 saves, 1
    // discards, 2 cancels.
    enum { SAVE, DISCARD, CANCEL };
    struct Case {
        const char* answer;
        std::vector<int> answers;
        bool dialogConfirms, quits, saved;
    };
    // Choosing to save and then cancelling the file dialog must not quit, as the edits would be
    // lost without the user having agreed to that.
    const Case cases[] = {
        {"cancel", {CANCEL}, true, false, false},
        {"discard", {DISCARD}, true, true, false},
        {"save, the file dialog cancelled", {SAVE}, false, false, false},
        {"save", {SAVE}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A file left by an earlier case would make the check for a saved file pass wrongly.
        std::filesystem::remove(folder / "kept.xml");
        AddPose(L"kept");
        g_questions.clear();
        g_answers = c.answers;
        g_chosenPath = c.dialogConfirms ? folder / "kept.xml" : std::filesystem::path{};
        EXPECT_EQ(Quit(), c.quits);
        EXPECT_EQ(g_questions.size(), 1u);
        EXPECT_EQ(std::filesystem::exists(folder / "kept.xml"), c.saved);
        // Discarding quits but does not mark the library as saved; the edits count as kept only
        // once a file was written.
        EXPECT_EQ(g_AnimationEditor.HasUnsavedChanges(), !c.saved);
    }
    // The quit button of either editor dialog and the panel's Esc path take the same way.
    AddPose(L"again");
    g_answers = {CANCEL};
    g_bQuit = 0;
    Click(animation, ID_EDITOR_QUIT);
    EXPECT_EQ(g_bQuit, 0);
}

TEST_F(Editor, AClickOnThePoseNameFieldTypesIntoItAndStaysInThePoseEditor) {
    const widgets::DialogContext context{PAGE_POSE_EDITOR};
    // Both start on the pose editor, so a click that reached the hidden button would show as a
    // change of page.
    g_nPanelPage = PAGE_POSE_EDITOR;
    g_nInputDialog = POSE_EDITOR_DIALOG;
    for (MessageType type : {MessageType::LeftButtonDown, MessageType::LeftButtonUp}) {
        platform::Message message;
        message.type = type;
        // The name field covers x 185 to 327 and y 2 to 20, so the point 234, 7 lies inside it.
        message.x = 234;  // where the button to panel page 2 lies under the field
        message.y = 7;
        pose.MsgProc(message, context);
    }
    EXPECT_EQ(pose.GetFocus(), &Field(ID_POSE_NAME));
    EXPECT_EQ((std::vector<int>{g_nPanelPage, g_nInputDialog}), (std::vector<int>{PAGE_POSE_EDITOR, POSE_EDITOR_DIALOG}));
}

TEST_F(Editor, TheNewAnimationButtonEmptiesTheFieldsAndRevertDropsTheTyping) {
    AddPose(L"p");
    SetSlot(3, 1, L"2.5");
    Field(ID_ANIMATION_NAME).SetText(L"wave");
    Click(animation, ID_ADD_ANIMATION);
    // Typed but not carried over with update, so the library still has 2.5 for the revert to bring
    // back.
    Field(ID_FIRST_SLOT_TIME + 3).SetText(L"9");
    Click(animation, ID_NO_ACTION);
    EXPECT_EQ(Field(ID_FIRST_SLOT_TIME + 3).GetText(), L"2.500");
    // This is the button that starts a new animation: it empties the controls without touching the
    // stored one.
    Click(animation, ID_SPARE_BUTTON);
    EXPECT_EQ(Field(ID_ANIMATION_NAME).GetText(), L"");
    EXPECT_EQ(Field(ID_FIRST_SLOT_TIME + 3).GetText(), L"0.000");
    EXPECT_EQ(List(ID_FIRST_SLOT_LIST + 3).GetSelectedIndex(), 0);
    EXPECT_EQ(g_pAnimationSystem->m_Animations[0]->m_aSlots[3].m_fTime, 2.5f) << "the library keeps the animation";
}

TEST_F(Editor, DeletingAPoseOrAnAnimationAsksFirst) {
    AddPose(L"a");
    AddPose(L"b");
    Field(ID_ANIMATION_NAME).SetText(L"one");
    Click(animation, ID_ADD_ANIMATION);
    Field(ID_ANIMATION_NAME).SetText(L"two");
    Click(animation, ID_ADD_ANIMATION);
    // 1 is Cancel, given once to each delete; 0 further down agrees to it.
    g_answers = {1, 1};
    Click(pose, ID_DELETE_POSE);
    Click(animation, ID_DELETE_ANIMATION);
    EXPECT_EQ(g_pAnimationSystem->m_Poses.size(), 2u) << "Cancel keeps the pose";
    EXPECT_EQ(g_pAnimationSystem->m_Animations.size(), 2u) << "Cancel keeps the animation";
    ASSERT_EQ(g_questions.size(), 2u);
    // The question names the item about to go, which is the one added last, since adding also
    // selects it.
    EXPECT_NE(g_questions[0].find("\"b\""), std::string::npos) << g_questions[0];
    EXPECT_NE(g_questions[1].find("\"two\""), std::string::npos) << g_questions[1];
    g_answers = {0, 0};
    Click(pose, ID_DELETE_POSE);
    Click(animation, ID_DELETE_ANIMATION);
    EXPECT_EQ(g_pAnimationSystem->m_Poses.size(), 1u);
    EXPECT_EQ(g_pAnimationSystem->m_Animations.size(), 1u);
    g_questions.clear();
    // The refusal has to come before the question, or the user would be asked about something that
    // cannot happen.
    Click(pose, ID_DELETE_POSE);
    EXPECT_TRUE(g_questions.empty()) << "the last pose cannot go, so nothing is asked";
}

TEST_F(Editor, OpeningTheEditorShowsTheSelectedAnimationReadyToPlay) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zephra_open_" + std::to_string(::getpid()) + ".xml");
    AddPose(L"rest");
    // The two poses get different angles, so the animation has a movement to play.
    pose.GetSlider(ID_FIRST_POSE_SLIDER + 4)->SetValue(300);
    OnEditorEvent(ID_FIRST_POSE_SLIDER + 4, pose.GetSlider(ID_FIRST_POSE_SLIDER + 4));
    AddPose(L"open");
    SetSlot(0, 1, L"0");
    SetSlot(1, 2, L"1.5");
    Field(ID_ANIMATION_NAME).SetText(L"DOORS");
    Click(animation, ID_ADD_ANIMATION);
    // The file functions are called directly, past the editor's buttons, as no editor page is open
    // at this point.
    ASSERT_TRUE(SaveAnimationFile(*g_pAnimationSystem, file));
    // As at start-up: the file is read while the editor is closed.
    LoadAnimationFile(*g_pAnimationSystem, file);
    std::filesystem::remove(file);
    EnterEditor();
    EXPECT_EQ(Field(ID_ANIMATION_NAME).GetText(), L"DOORS");
    EXPECT_EQ(List(ID_FIRST_SLOT_LIST + 1).GetSelectedIndex(), 2);
    EXPECT_EQ(Field(ID_FIRST_SLOT_TIME + 1).GetText(), L"1.500");
    EXPECT_EQ(SlotLook(1), FILLED);
    Click(animation, ID_PLAY);
    EXPECT_FLOAT_EQ(g_pAnimationSystem->m_fEndTime, 1.5f);
    // Typing kept while the editor was away is not overwritten by coming back.
    Field(ID_FIRST_SLOT_TIME + 1).SetText(L"2.5");
    Click(animation, ID_LEAVE_EDITOR);
    EnterEditor();
    EXPECT_EQ(Field(ID_FIRST_SLOT_TIME + 1).GetText(), L"2.5");
}

// An ending is dropped only when it repeats the one before it, whatever the case, and is one of
// the two animation kinds. T.PTZ.ptz keeps its first ending as T.PTZ; x.ptz.xml has two different
// ones and stays. A name that is nothing but endings, such as .xml.xml, stays as well, and so does
// a repeated .txt.
TEST(EditorFileNames, ARepeatedKindExtensionIsDropped) {
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/a/test5.xml.xml", "/a/test5.xml"}, {"/a/T.PTZ.ptz", "/a/T.PTZ"}, {"/a/test5.xml", "/a/test5.xml"},
        {"/a/x.ptz.xml", "/a/x.ptz.xml"},     {"/a/.xml.xml", "/a/.xml.xml"}, {"/a/notes.txt.txt", "/a/notes.txt.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutRepeatedExtension(c.chosen), std::filesystem::path(c.saved)) << c.chosen;
}
