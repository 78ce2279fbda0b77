// Page switching by the tabs, tell-a-friend, the links page and send; the start state;
// the hidden panel ignoring every event.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "panel/panel_events.h"
#include "panel_fixture.h"

namespace {

struct PageCase {
    const char* name;
    std::vector<int> clicks;  // button ids, in order
    int page;
    std::vector<int> lit;     // the tabs lit afterwards, of 731 to 734
};

class PageSwitching : public PanelTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageSwitching, ClicksLeaveThePageAndTheTabsLit) {
    const PageCase& c = GetParam();
    g_pPanelState->m_apMailField[1]->SetText(L"al@x.example");
    for (int id : c.clicks) ClickButton(id);
    EXPECT_EQ(g_nPanelPage, c.page);
    for (int tab : {ID_TAB_DASHBOARD, ID_TAB_ABOUT, ID_TAB_KEYS, ID_TAB_SETTINGS}) {
        const bool wanted = std::find(c.lit.begin(), c.lit.end(), tab) != c.lit.end();
        EXPECT_EQ(Lit(tab), wanted) << "tab " << tab;
    }
    // The momentary page buttons are never left lit.
    for (int id : {ID_TELL_A_FRIEND, ID_LINKS_PAGE, ID_SEND}) EXPECT_FALSE(Lit(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PageSwitching,
    ::testing::Values(
        PageCase{"start", {}, 1, {731}},
        PageCase{"about", {732}, 2, {732}},
        PageCase{"about_twice", {732, 732}, 2, {732}},
        PageCase{"keys_then_settings", {733, 734}, 4, {734}},
        PageCase{"back_to_the_dashboard", {734, 731}, 1, {731}},
        // Only the tab of the page shown is lit, so every other tab takes a click.
        PageCase{"tell_a_friend_from_the_dashboard", {719}, 5, {}},
        PageCase{"tell_a_friend_from_about", {732, 719}, 5, {}},
        PageCase{"about_again_after_tell_a_friend", {732, 719, 732}, 2, {732}},
        PageCase{"another_tab_after_tell_a_friend", {732, 719, 733}, 3, {733}},
        PageCase{"links_page_puts_out_every_tab", {733, 764}, 7, {}},
        PageCase{"a_tab_after_the_links_page", {764, 732}, 2, {732}},
        // Send shows the dashboard with its own tab lit.
        PageCase{"send", {719, 762}, 1, {731}},
        PageCase{"send_after_settings", {734, 719, 762}, 1, {731}},
        PageCase{"settings_again_after_send", {734, 719, 762, 734}, 4, {734}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, StartsOnTheDashboardParkedWithTheSmallerCarChosen) {
    EXPECT_EQ(g_nPanelPage, 1);
    EXPECT_TRUE(Lit(ID_TAB_DASHBOARD));
    EXPECT_TRUE(Lit(ID_PARK));
    EXPECT_FALSE(Lit(ID_ENGINE_LAMP));
    EXPECT_FALSE(Lit(ID_TAKE_OFF));
    EXPECT_TRUE(Lit(ID_SMALLER_CAR));
    EXPECT_FALSE(Lit(ID_LARGER_CAR));
    EXPECT_FALSE(Lit(ID_MUTE));
    EXPECT_EQ(Panel().GetSlider(ID_VOLUME)->GetValue(), 50);
}

// The editor leaves for the dashboard by setting the page itself.
TEST_F(PanelTest, TheFrameLightsTheTabOfAPageChosenElsewhere) {
    ClickButton(ID_TAB_KEYS);
    g_nPanelPage = 1;
    LightTabOfShownPage();
    EXPECT_TRUE(Lit(ID_TAB_DASHBOARD));
    EXPECT_FALSE(Lit(ID_TAB_KEYS));
    ClickButton(ID_TAB_KEYS);
    EXPECT_EQ(g_nPanelPage, 3);
}

// Texts show on every page; the settings page's own words only on their page, however it
// was reached.
TEST_F(PanelTest, TheSettingsWordsShowOnlyOnTheSettingsPage) {
    const auto shown = [&] { return Panel().GetStatic(ID_HIDE_UNDER_FULL_SCREEN_LABEL)->GetVisible(); };
    EXPECT_FALSE(shown());
    ClickButton(ID_TAB_SETTINGS);
    EXPECT_TRUE(shown());
    g_nPanelPage = 1;
    ShowPageLabels();
    EXPECT_FALSE(shown());
}

TEST_F(PanelTest, AHiddenPanelIgnoresEveryEvent) {
    g_bShowPanel = 0;
    for (int id : {732, 719, 764, 100, 772, 774}) ClickButton(id);
    EXPECT_EQ(g_nPanelPage, 1);
    EXPECT_EQ(g_bQuit, 0);
    EXPECT_EQ(g_nAppMode, MODE_IDLE);
    EXPECT_FLOAT_EQ(g_vEye.z, -100);
}

TEST_F(PanelTest, APageChangeTakesTheKeyboardFromTheFieldsItHides) {
    ClickButton(ID_TELL_A_FRIEND);
    g_pPanelState->FocusNextMailField();
    ASSERT_EQ(Panel().GetFocus(), Panel().GetEditBox(ID_FRIENDS_ADDRESS));
    EXPECT_TRUE(Send(platform::MessageType::KeyDown, 0, 0, platform::key::Space));
    ClickButton(ID_TAB_ABOUT);
    EXPECT_EQ(g_nPanelPage, 2);
    EXPECT_FALSE(Send(platform::MessageType::KeyDown, 0, 0, platform::key::Space))
        << "the keys reach the keyboard table again";
}

}  // namespace
