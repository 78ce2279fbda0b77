// The panel's controls and what their events do: flight buttons and the engine lamp, car
// size, volume, close, the links, the mail request, the Tab walk; the gauges' values and
// the strips' slide.
#include <gtest/gtest.h>

#include <cmath>

#include "panel/gauges.h"
#include "markup/user_data.h"
#include "panel/links.h"
#include "panel/strips.h"
#include "panel_fixture.h"

namespace {

using widgets::GaugeFigure;

TEST_F(PanelTest, TakeOffAndParkButtonsFlyAndParkAndLightEachOther) {
    ClickButton(ID_TAKE_OFF);
    EXPECT_EQ(g_nAppMode, MODE_FLIGHT);
    EXPECT_EQ(g_nFlightPhase, PHASE_START);
    EXPECT_TRUE(Lit(ID_TAKE_OFF));
    EXPECT_FALSE(Lit(ID_PARK));
    // The lamp is out at a fresh start, so it is lit here first; otherwise the last check would
    // hold even if parking left the lamp alone.
    LightEngineLamp();
    ClickButton(ID_PARK);
    EXPECT_EQ(g_nAppMode, MODE_IDLE);
    EXPECT_TRUE(Lit(ID_PARK));
    EXPECT_FALSE(Lit(ID_TAKE_OFF));
    EXPECT_FALSE(Lit(ID_ENGINE_LAMP));
}

TEST_F(PanelTest, ClickingTheEngineLampNeverChangesIt) {
    // The state is set again before each click, so no pass leans on the one before, and a button
    // that simply toggled would fail in both states.
    for (bool lit : {false, true, true, false}) {
        SetPanelButton(ID_ENGINE_LAMP, lit);
        ClickButton(ID_ENGINE_LAMP);
        EXPECT_EQ(Lit(ID_ENGINE_LAMP), lit);
    }
}

TEST_F(PanelTest, TheCarSizeButtonsSwapAndScaleTheCarOnA1024PixelScreen) {
    SetScreenMetrics(1024, 768);
    g_vCarPosition = {6, 30, 3};
    // Send copies g_nPanelPage into the context of each message, so setting the page here is
    // enough for the clicks below; no tab has to be pressed first.
    g_nPanelPage = 4;
    ClickButton(ID_SMALLER_CAR);
    EXPECT_FLOAT_EQ(g_vEye.z, -150);
    // The lit button is the one that offers the other size, not the size in force: with the eye at
    // −150 the larger car's button is lit, at −100 the smaller car's.
    EXPECT_TRUE(Lit(ID_LARGER_CAR));
    EXPECT_FALSE(Lit(ID_SMALLER_CAR));
    // A copy, not a reference, because the next click rescales g_vCarPosition. Going from 150 back
    // to 100 multiplies x and y by 2/3, so an x of 9 would become 6, while z keeps its 3.
    const platform::Vector3 small = g_vCarPosition;
    ClickButton(ID_LARGER_CAR);
    EXPECT_FLOAT_EQ(g_vEye.z, -100);
    EXPECT_FALSE(Lit(ID_LARGER_CAR));
    EXPECT_TRUE(Lit(ID_SMALLER_CAR));
    EXPECT_NEAR(g_vCarPosition.x, small.x * 100 / 150, 1e-4);
    EXPECT_NEAR(g_vCarPosition.y, small.y * 100 / 150, 1e-4);
    EXPECT_FLOAT_EQ(g_vCarPosition.z, 3);
}

TEST_F(PanelTest, TheVolumeSliderWritesTheVolumeSetting) {
    g_nPanelPage = 4;
    const widgets::CSlider& slider = *Panel().GetSlider(ID_VOLUME);
    // The thumb dragged past the track's right end, then past its left end.
    const int y = slider.m_y + slider.m_height / 2;
    for (auto [to, volume] : {std::pair{slider.m_x + slider.m_width + 40, 100}, {slider.m_x - 40, 0}}) {
        // Worked out anew on each pass, since the press must land where the thumb is now:
        // mid-track at the starting value of 50, then at the right end once the first drag has
        // left it at 100.
        const int thumb = slider.m_x + slider.m_width * slider.GetValue() / 100;
        Send(platform::MessageType::LeftButtonDown, thumb, y);
        EXPECT_EQ(g_bSliderDrag, 1);
        Send(platform::MessageType::MouseMove, to, y);
        Send(platform::MessageType::LeftButtonUp, to, y);
        EXPECT_EQ(g_nVolume, volume);
        EXPECT_EQ(g_bSliderDrag, 0);
    }
}

// The thumb is as wide as its picture (18 × 12 texels at the slider's 12 pixels) from the
// start, not only once the value first changed: a press 7 pixels beside its centre holds it.
TEST_F(PanelTest, APressOnTheVolumeThumbsEdgeHoldsItWithoutMovingIt) {
    g_nPanelPage = 4;
    widgets::CSlider& slider = *Panel().GetSlider(ID_VOLUME);
    const int y = slider.m_y + slider.m_height / 2;
    // 50 is the value the slider starts with, so the first pass presses a thumb whose value has
    // not yet changed; 70 then tries one that has moved.
    for (int value : {50, 70}) {
        slider.SetValue(value);
        const int centre = slider.m_x + slider.m_width * value / 100;
        // Half of the 18 pixels is 9, so 7 to either side still lies on the thumb.
        for (int dx : {-7, 7}) {
            Send(platform::MessageType::LeftButtonDown, centre + dx, y);
            Send(platform::MessageType::LeftButtonUp, centre + dx, y);
            EXPECT_EQ(slider.GetValue(), value) << "a press at " << dx << " beside the thumb's centre";
        }
    }
}

// The user data file fills the panel through the panel state and reads it back.
TEST_F(PanelTest, TheUserDataFileShowsItsVolumeAndSoundButtonOnThePanel) {
    SetUserDataControls(g_pPanelState.get());
    g_nVolume = 150;  // out of range: read back as the slider's end
    g_bSoundButtonChecked = 1;
    const std::string text = UserDataText();
    EXPECT_NE(text.find("<REFILL_TIRES>63</REFILL_TIRES>"), std::string::npos);
    // The settings and one mask are wiped after the text is taken, so the 63 found below can only
    // have come back through ApplyUserDataText.
    ResetSettings();
    g_pPanelState->m_anRefillMask[3] = 0;
    ApplyUserDataText(text);
    EXPECT_EQ(g_pPanelState->m_anRefillMask[3], 63) << "the file's masks come back";
    EXPECT_EQ(Panel().GetSlider(ID_VOLUME)->GetValue(), 100);
    EXPECT_EQ(g_nVolume, 100);
    EXPECT_TRUE(Lit(ID_MUTE));
    EXPECT_EQ(g_bSoundButtonChecked, 1);
    // TearDown destroys the panel state, so the raw pointer handed over at the start is withdrawn
    // while the object still lives.
    SetUserDataControls(nullptr);
}

TEST_F(PanelTest, TheSoundButtonOnThePageNobodyShowsTakesNoClick) {
    const widgets::CTwoStateButton& mute = *PanelButton(ID_MUTE);
    for (int page : {1, 2, 3, 4, 5, 7}) {
        g_nPanelPage = page;
        // A raw Click at a point just inside the button's corner: the place is right on every
        // pass, and only the page varies.
        Click(mute.m_x + 2, mute.m_y + 2);
    }
    EXPECT_FALSE(Lit(ID_MUTE));
}

TEST_F(PanelTest, TheCloseButtonEndsTheToyFromEveryPage) {
    for (int page : {1, 2, 3, 4, 5, 7}) {
        // Cleared on each pass, or the 1 left by the first page would satisfy the check for all
        // later ones.
        g_bQuit = 0;
        g_nPanelPage = page;
        ClickButton(ID_CLOSE);
        EXPECT_EQ(g_bQuit, 1) << page;
    }
}

TEST_F(PanelTest, EachWebSiteButtonOpensItsAddressOnEveryClick) {
    ClickButton(ID_SITE);
    ClickButton(ID_SITE);
    ClickButton(ID_PARTNER);
    // The links page has to be shown before the next click, which goes to a button on that page.
    ClickButton(ID_LINKS_PAGE);
    ClickButton(ID_SITE_ON_LINKS_PAGE);
    const std::string site = std::string(SITE_ADDRESS) + "|", partner = std::string(PARTNER_ADDRESS) + "|";
    EXPECT_EQ(m_opener.Starts(), (std::vector<std::string>{site, site, partner, site}));
    for (int id : {ID_SITE, ID_PARTNER, ID_SITE_ON_LINKS_PAGE}) EXPECT_FALSE(Lit(id)) << id;
}

TEST_F(PanelTest, SendOpensTheMailerWithTheFieldsAndKeepsThem) {
    ClickButton(ID_TELL_A_FRIEND);
    // Field 0 is the friend's name, 1 the friend's address and 3 the sender's address; field 2
    // stays empty and is still sent as "your_name=". The "&" and "=" typed here must arrive as %26
    // and %3D, since bare ones would split the query into other parameters.
    g_pPanelState->m_apMailField[0]->SetText(L"Bo & Al");
    g_pPanelState->m_apMailField[1]->SetText(L"al@x.example");
    g_pPanelState->m_apMailField[3]->SetText(L"me=you");
    ClickButton(ID_SEND);
    // An ASSERT, because the next line indexes the first start and must not run on an empty list.
    ASSERT_EQ(m_opener.Starts().size(), 1u);
    EXPECT_EQ(m_opener.Starts()[0], std::string(MAILER_ADDRESS) +
                                        "/emailer/auto_mail.php?to=al%40x.example&friends_name=Bo%20%26%20Al"
                                        "&your_name=&your_email=me%3Dyou|");
    EXPECT_EQ(g_pPanelState->m_apMailField[0]->GetText(), L"Bo & Al");
}

// Without the friend's address the request would go to nobody: send stays on the page
// and shows why in the heading's place, until a send with the address or another page.
TEST_F(PanelTest, SendWithoutTheFriendsAddressOpensNothingAndSaysWhy) {
    ClickButton(ID_TELL_A_FRIEND);
    const widgets::CImageControl& notice = *Panel().GetImage(ID_RECIPIENT_MISSING);
    const widgets::CImageControl& heading = *Panel().GetImage(ID_MAIL_HEADING);
    EXPECT_FALSE(notice.GetVisible());
    g_pPanelState->m_apMailField[0]->SetText(L"Al");
    // An address of nothing but spaces and tabs counts as missing, just like an empty one.
    for (const wchar_t* address : {L"", L"  \t "}) {
        g_pPanelState->m_apMailField[1]->SetText(address);
        ClickButton(ID_SEND);
        EXPECT_TRUE(m_opener.Starts().empty());
        EXPECT_EQ(g_nPanelPage, PAGE_TELL_A_FRIEND);
        EXPECT_FALSE(Lit(ID_SEND));
        EXPECT_TRUE(notice.GetVisible());
        EXPECT_FALSE(heading.GetVisible());
    }
    ClickButton(ID_TAB_ABOUT);
    EXPECT_FALSE(notice.GetVisible()) << "another page puts the notice away";
    ClickButton(ID_TELL_A_FRIEND);
    // The field still holds the blank address from the loop, so this send is refused again without
    // any new typing.
    ClickButton(ID_SEND);
    EXPECT_TRUE(notice.GetVisible());
    g_pPanelState->m_apMailField[1]->SetText(L"al@x.example");
    ClickButton(ID_SEND);
    EXPECT_EQ(m_opener.Starts().size(), 1u);
    EXPECT_EQ(g_nPanelPage, 1);
    EXPECT_FALSE(notice.GetVisible());
    EXPECT_TRUE(heading.GetVisible());
}

TEST_F(PanelTest, TabWalksTheMailFieldsFromTheFocusedOne) {
    ClickButton(ID_TELL_A_FRIEND);
    // The first step after the page opens lands on the friend's address, not the friend's name;
    // the fifth step shows the walk wrapping round.
    const int order[] = {ID_FRIENDS_ADDRESS, ID_YOUR_NAME, ID_YOUR_ADDRESS, ID_FRIENDS_NAME, ID_FRIENDS_ADDRESS};
    for (int id : order) {
        g_pPanelState->FocusNextMailField();
        EXPECT_EQ(Panel().GetFocus(), Panel().GetEditBox(id)) << id;
    }
    // A click into a field: Tab goes on from there.
    const widgets::CEditBox& yourName = *Panel().GetEditBox(ID_YOUR_NAME);
    Click(yourName.m_x + 5, yourName.m_y + 5);
    ASSERT_EQ(Panel().GetFocus(), &yourName);
    g_pPanelState->FocusNextMailField();
    // The loop ended on the friend's address, from where Tab would lead to the sender's name.
    // Reaching the sender's address shows that the walk went on from the clicked field.
    EXPECT_EQ(Panel().GetFocus(), Panel().GetEditBox(ID_YOUR_ADDRESS));
}

TEST_F(PanelTest, APressOnNothingOrOnALabelDragsThePanel) {
    ClickButton(ID_TELL_A_FRIEND);
    for (auto [x, y] : {std::pair{5, 250}, {50, 130}}) {  // an empty corner, the caption of 751
        // Press and release are sent apart rather than through Click, so that the drag flag can be
        // read between them.
        Send(platform::MessageType::LeftButtonDown, x, y);
        EXPECT_EQ(g_bPanelDrag, 1) << x << "," << y;
        Send(platform::MessageType::LeftButtonUp, x, y);
        EXPECT_EQ(g_bPanelDrag, 0);
    }
}

TEST_F(PanelTest, TheDashboardSettlesOnAnAltitudeOf1234Point5) {
    g_fAltitude = 1234.5f;
    g_fCarSpeed = -2.0f;
    g_fHeading = -0.25f;
    // Ten seconds in all. The gauge closes about 63% of its gap every 0.1 s, as the next test
    // shows, so nothing measurable is left of the approach.
    for (int frame = 0; frame < 600; ++frame) UpdateGauges(1.0f / 60);
    // Keeps only the part of a turn, as whole turns leave a needle where it was. The short needle
    // turns once per 1000, so 1234.5 gives 1.2345 and reads 0.2345; the long one turns once per
    // 100, so 12.345 reads 0.345.
    const auto turn = [](float turns) { return turns - std::floor(turns); };
    const widgets::GaugeReading shortNeedle = ReadPanelGauge(ID_ALTIMETER_SHORT, nullptr);
    const widgets::GaugeReading longNeedle = ReadPanelGauge(ID_ALTIMETER_LONG, nullptr);
    EXPECT_EQ(shortNeedle.figure, GaugeFigure::Needle);
    EXPECT_NEAR(turn(shortNeedle.turns), 0.2345, 1e-4);
    EXPECT_NEAR(turn(longNeedle.turns), 0.345, 1e-3);
    EXPECT_EQ(ReadPanelGauge(ID_COMPASS, nullptr), (widgets::GaugeReading{GaugeFigure::Needle, -0.25f}));
    // The counter drops the fraction, showing 1234 for 1234.5; the speed counter below shows a
    // positive count for a negative speed.
    EXPECT_EQ(ReadPanelGauge(ID_ALTITUDE, nullptr), (widgets::GaugeReading{GaugeFigure::Counter5, 0, 1234, 55, 192}));
    EXPECT_EQ(ReadPanelGauge(ID_SPEED, nullptr), (widgets::GaugeReading{GaugeFigure::Counter3, 0, 17, 271, 82}));
}

TEST_F(PanelTest, TheAltimeterMovesOnlyWhileTheDashboardIsShownAndNeverShowsBelowZero) {
    g_fAltitude = 100;
    UpdateGauges(0.1f);
    const float afterOneFrame = g_fGaugeAltitude;
    // One step of 0.1 s covers 1 − 1/e of the way, about 63.2 of 100. The gauge is thus still well
    // short of its target, and any update in the loop below would move it.
    EXPECT_NEAR(afterOneFrame, 100 * (1 - std::exp(-1.0f)), 1e-3);
    // Each lambda has a type of its own; the plus turns them into plain function pointers, so that
    // the list has one element type.
    for (auto hide : {+[] { g_nPanelPage = 2; }, +[] { g_bShowPanel = 0; }, +[] { g_nInputDialog = 0; }}) {
        // Shows the dashboard again before each pass, so that only one of the three conditions
        // hides it at a time.
        ResetShellState();
        hide();
        UpdateGauges(0.1f);
        EXPECT_FLOAT_EQ(g_fGaugeAltitude, afterOneFrame);
    }
    ResetShellState();
    g_fAltitude = -50;
    for (int frame = 0; frame < 100; ++frame) UpdateGauges(0.1f);
    // The count is unsigned, so an altitude of −50 has to come out as 0 and not as a huge wrapped
    // number.
    EXPECT_EQ(ReadPanelGauge(ID_ALTITUDE, nullptr).count, 0u);
}

TEST_F(PanelTest, TheStripsSlideLeftAndStartAgainAtTheRight) {
    const widgets::CElement& strip = *Panel().GetImage(735)->GetElement(0);
    const widgets::CElement& slowest = *Panel().GetImage(739)->GetElement(0);
    ScrollStrips(1.0f);  // 0.4 × 30 = 12 texels for 735, 9 for 739
    EXPECT_EQ(strip.rcTexture, (widgets::Rect{-12, 0, 301, 49}));
    EXPECT_EQ(slowest.rcTexture, (widgets::Rect{-9, 0, 304, 49}));
    ScrollStrips(30.25f);  // right edge 301 − 363 = −62: not yet gone
    EXPECT_EQ(strip.rcTexture.right, -62);
    ScrollStrips(0.25f);  // −65: starts again 20 texels after its own width
    // The strip is 313 texels wide, so it restarts at 313 + 20 = 333 and ends at 333 + 313 = 646;
    // the overshoot to −65 is not carried over.
    EXPECT_EQ(strip.rcTexture, (widgets::Rect{333, 0, 646, 49}));
    // Half a texel rounds to the even neighbour.
    ScrollStrips(1.0f / 24);  // 0.5 texel
    EXPECT_EQ(strip.rcTexture.left, 332);
}

TEST_F(PanelTest, StripsTellTheKitOfAChangeOnlyWhereTheyAreSeen) {
    platform::DrawList list;
    widgets::DialogContext context;
    Panel().Record(list, 10, context);  // long enough for every colour to settle
    ScrollStrips(1.0f);
    EXPECT_FALSE(Panel().NeedsRender(context)) << "the dashboard shows no strip";
    // Both are set because ScrollStrips takes no context, while Record and NeedsRender are given
    // one.
    g_nPanelPage = context.nPanelPage = 2;
    // Recording the new page first uses up the change made by the page switch, so the need to
    // render found below comes from the strips alone.
    Panel().Record(list, 10, context);
    ScrollStrips(1.0f);
    EXPECT_TRUE(Panel().NeedsRender(context));
}

}  // namespace
