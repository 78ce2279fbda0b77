// Keys that reach the panel popup while a tell-a-friend field has the focus: the shown
// panel types them into the field; a hidden one, which shows no field, hands them to the
// keyboard table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/window_procedures.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_state.h"
#include "platform/x11/sdl_video.h"
#include "platform/window.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

namespace {

namespace key = platform::key;
using platform::MessageType;

// Sends key and text messages to the panel's window procedure and checks where they end up: in the
// focused mail field while the panel is shown, in the keyboard table's globals while it is hidden.
// One popup window serves the whole suite, whereas the state, the dialogs and the focus are set up
// anew for each test. The field pointer belongs to the dialog and is valid only until TearDown
// destroys it.
class PanelKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::StartVideo());
        s_window = platform::CreatePopupWindow({"Kivo", PanelWindowProcedure, false, false}, "Kivo", 0, 0, 64, 64);
        ASSERT_NE(s_window, nullptr);
    }
    void SetUp() override {
        ResetShellState();
        ResetCarState();
        CreateDialogs();
        g_pPanelState = std::make_unique<CPanelState>();
        g_pPanelState->CreateMailPage(*PanelDialog());
        g_nPanelPage = PAGE_TELL_A_FRIEND;
        field = PanelDialog()->GetEditBox(ID_FRIENDS_ADDRESS);
        ASSERT_NE(field, nullptr);
        PanelDialog()->RequestFocus(field);
    }
    void TearDown() override {
        g_pPanelState.reset();
        DestroyDialogs();
    }
    // A key as the platform sends it: its key-down, the text it types, its key-up.
    void Type(unsigned code, const char* text) {
        platform::Message message{s_window, MessageType::KeyDown, code};
        PanelWindowProcedure(*s_window, message);
        // Keys such as Up or F11 type nothing, so they send no text message between press and
        // release.
        if (*text) {
            platform::Message typed{s_window, MessageType::TextInput};
            std::snprintf(typed.text, sizeof typed.text, "%s", text);
            PanelWindowProcedure(*s_window, typed);
        }
        message.type = MessageType::KeyUp;
        PanelWindowProcedure(*s_window, message);
    }

    // Static because the suite's set-up runs before any test object exists.
    static inline platform::Window* s_window = nullptr;
    widgets::CEditBox* field = nullptr;
};

TEST_F(PanelKeysTest, TheShownPanelTypesIntoTheFieldAndTheHiddenOneHandsKeysToTheTable) {
    struct Case {
        unsigned code;
        const char* text;
        // Reads the globals when called, so it must run after the key was sent and before the next
        // reset.
        bool (*reachedTable)();
    };
    const Case cases[] = {
        {'2', "2", [] { return g_nAppMode == MODE_FLIGHT; }},
        {key::Up, "", [] { return g_nAppMode == MODE_FLIGHT; }},
        {key::F11, "", [] { return g_bScreenshot == 1; }},
        {key::Escape, "", [] { return g_bQuit == 1; }},
    };
    for (bool shown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (shown ? " shown" : " hidden"));
            // Each case leaves a trace, such as flight mode after '2' or the quit flag after Esc,
            // that would make a later case look as if its key had reached the table.
            ResetShellState();
            g_nPanelPage = PAGE_TELL_A_FRIEND;
            g_bShowPanel = shown;
            field->SetText(L"", false);
            PanelDialog()->RequestFocus(field);  // Esc in the shown field lets go of it
            Type(c.code, c.text);
            EXPECT_EQ(c.reachedTable(), !shown);
            // Only '2' on the shown panel leaves text; hidden, the same key starts a flight and
            // the field stays empty.
            EXPECT_EQ(field->GetText(), shown && *c.text ? L"2" : L"");
        }
    }
}

TEST_F(PanelKeysTest, TheHiddenPanelSteersWithTheArrowKeys) {
    g_bShowPanel = 0;
    // Already in flight, Up only steers, so its flag follows the press and the release although
    // the field still has the focus from SetUp.
    g_nAppMode = MODE_FLIGHT;
    PanelWindowProcedure(*s_window, platform::Message{s_window, MessageType::KeyDown, key::Up});
    EXPECT_EQ(g_bKeyUp, 1);
    PanelWindowProcedure(*s_window, platform::Message{s_window, MessageType::KeyUp, key::Up});
    EXPECT_EQ(g_bKeyUp, 0);
}

}  // namespace
