// The panel's keyboard table: flags follow their keys, commands act on key-down only.
#include <gtest/gtest.h>

#include <vector>

#include "app/window_procedures.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_state.h"
#include "shared/car_state.h"
#include "shared/shell_state.h"

namespace {

namespace key = platform::key;

// Feeds key codes straight into OnKeyDown and OnKeyUp and reads back the global flags, mode and
// flight phase they change. Those globals outlive a test, so the fixture resets shell and car
// state before each one. A second fixture builds on this one and adds the dialogs and the panel
// state, for the tests that look at lit buttons and at the focus in the mail fields.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetCarState();
    }
};

TEST_F(KeyboardTest, EveryFlagKeySetsItsFlagAndClearsItOnRelease) {
    struct Case {
        unsigned code;
        int* flag;
    };
    const Case cases[] = {
        {key::Space, &g_bKeyAccelerate}, {key::Numpad5, &g_bKeyAccelerate}, {key::Add, &g_bKeyAccelerate},
        {'B', &g_bKeyBrake},             {key::Numpad0, &g_bKeyBrake},      {key::Subtract, &g_bKeyBrake},
        {key::Left, &g_bKeyLeft},        {key::Numpad4, &g_bKeyLeft},       {key::Right, &g_bKeyRight},
        {key::Numpad6, &g_bKeyRight},    {key::Up, &g_bKeyUp},              {key::Numpad8, &g_bKeyUp},
        {key::Down, &g_bKeyDown},        {key::Numpad2, &g_bKeyDown},       {key::Numpad7, &g_bKeyUpLeft},
        {key::Numpad9, &g_bKeyUpRight},  {key::Numpad1, &g_bKeyDownLeft},   {key::Numpad3, &g_bKeyDownRight},
        {'F', &g_bFineAdjust},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OnKeyDown(c.code);
        EXPECT_EQ(*c.flag, 1);
        // Several keys share a flag: without the release, a flag left at 1 by Space would let
        // Numpad5 pass without setting anything.
        OnKeyUp(c.code);
        EXPECT_EQ(*c.flag, 0);
    }
}

TEST_F(KeyboardTest, CommandKeysActOnKeyDown) {
    // A release with no press before it must not quit.
    OnKeyUp(key::Escape);
    EXPECT_EQ(g_bQuit, 0);
    OnKeyDown(key::Escape);
    EXPECT_EQ(g_bQuit, 1);

    OnKeyDown(key::F11);
    // Unlike a held key's flag, the screenshot request has to outlast the release.
    OnKeyUp(key::F11);
    EXPECT_EQ(g_bScreenshot, 1);

    OnKeyDown('L');
    EXPECT_EQ(g_nFlightPhase, PHASE_FLYING_PICK);
}

TEST_F(KeyboardTest, EscInTheEditorLeavesTheEditorAndKeepsTheToy) {
    OnKeyDown(key::F1 + 8);  // F9
    ASSERT_EQ(g_nAppMode, MODE_EDIT);
    OnKeyDown(key::Escape);
    EXPECT_EQ(g_bQuit, 0);
    // Comparing the three values as one vector prints them all when any of them is wrong.
    EXPECT_EQ((std::vector<int>{g_nAppMode, g_nInputDialog, g_nPanelPage}), (std::vector<int>{MODE_REVIEW, 4, 1}));
    OnKeyDown(key::Escape);
    EXPECT_EQ(g_bQuit, 1) << "outside the editor Esc quits";
}

TEST_F(KeyboardTest, TakeOffKeysStartFlightOnlyWhenIdle) {
    for (unsigned code : {unsigned(key::Space), unsigned(key::Numpad5), unsigned(key::Add), unsigned(key::Up),
                          unsigned(key::Numpad8)}) {
        SCOPED_TRACE(code);
        g_nAppMode = MODE_IDLE;
        // Starting from the flying phase means that PHASE_START below can only come from the key.
        g_nFlightPhase = PHASE_FLYING;
        OnKeyDown(code);
        EXPECT_EQ(g_nAppMode, MODE_FLIGHT);
        EXPECT_EQ(g_nFlightPhase, PHASE_START);
        // While flying, the same key is only steering.
        g_nFlightPhase = PHASE_FLYING;
        OnKeyDown(code);
        EXPECT_EQ(g_nFlightPhase, PHASE_FLYING);
        OnKeyUp(code);
    }
}

TEST_F(KeyboardTest, TwoStartsFlightInAnyModeAndParkReturnsToIdle) {
    // Review is not idle, so the keys of the test above would not take off here, while '2' must.
    g_nAppMode = MODE_REVIEW;
    OnKeyDown('2');
    EXPECT_EQ(g_nAppMode, MODE_FLIGHT);
    EXPECT_EQ(g_nFlightPhase, PHASE_START);

    for (unsigned code : {unsigned('1'), unsigned('E')}) {
        g_nAppMode = MODE_FLIGHT;
        g_bEngineOn = 1;
        // Any value other than 255 will do: it shows that parking restores the opacity instead of
        // finding it already there.
        g_fCarWindowAlpha = g_fPanelWindowAlpha = 3.0f;
        OnKeyDown(code);
        EXPECT_EQ(g_nAppMode, MODE_IDLE);
        EXPECT_EQ(g_fCarWindowAlpha, 255.0f);
        EXPECT_EQ(g_fPanelWindowAlpha, 255.0f);
        EXPECT_EQ(g_nIntroAlpha, 255);  // the panel's intro is over
        EXPECT_EQ(g_bEngineOn, 0);
    }
}

// The keys light the panel's flight buttons as its own clicks would, silently.
class KeyboardPanelTest : public KeyboardTest {
protected:
    void SetUp() override {
        // The base resets the globals first; the dialogs come next because the mail page is built
        // on the panel dialog.
        KeyboardTest::SetUp();
        CreateDialogs();
        g_pPanelState = std::make_unique<CPanelState>();
        g_pPanelState->CreateMailPage(*PanelDialog());
    }
    void TearDown() override {
        // Reverse order of the set-up: the panel state goes while the dialog its mail page was
        // built on still exists.
        g_pPanelState.reset();
        DestroyDialogs();
    }
};

TEST_F(KeyboardPanelTest, TakeOffKeysLightTakeOffAndParkKeysLightPark) {
    for (unsigned takeOff : {unsigned(key::Up), unsigned(key::Space), unsigned('2')}) {
        SCOPED_TRACE(takeOff);
        // Lighting a third button first makes both results visible: the key must light its own
        // button and put this one out.
        LightEngineLamp();
        OnKeyDown(takeOff);
        OnKeyUp(takeOff);
        EXPECT_TRUE(IsPanelButtonChecked(ID_TAKE_OFF));
        EXPECT_FALSE(IsPanelButtonChecked(ID_PARK));
        EXPECT_FALSE(IsPanelButtonChecked(ID_ENGINE_LAMP));
        LightEngineLamp();
        // Parking also returns the mode to idle, without which Space could not take off in the
        // next round.
        OnKeyDown('E');
        EXPECT_TRUE(IsPanelButtonChecked(ID_PARK));
        EXPECT_FALSE(IsPanelButtonChecked(ID_TAKE_OFF));
        EXPECT_FALSE(IsPanelButtonChecked(ID_ENGINE_LAMP));
    }
}

TEST_F(KeyboardPanelTest, TabWalksTheMailFieldsOnlyOnTheTellAFriendPage) {
    // The page is not yet the tell-a-friend page, so Tab must leave the focus empty; the first Tab
    // on that page then picks the friend's address, the second your name.
    OnKeyDown(key::Tab);
    EXPECT_EQ(PanelDialog()->GetFocus(), nullptr);
    g_nPanelPage = PAGE_TELL_A_FRIEND;
    OnKeyDown(key::Tab);
    EXPECT_EQ(PanelDialog()->GetFocus(), PanelDialog()->GetEditBox(ID_FRIENDS_ADDRESS));
    OnKeyDown(key::Tab);
    EXPECT_EQ(PanelDialog()->GetFocus(), PanelDialog()->GetEditBox(ID_YOUR_NAME));
}

}  // namespace
