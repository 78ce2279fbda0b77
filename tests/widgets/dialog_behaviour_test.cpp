// The dialog's message procedure and the control kinds' behaviour, without a device: hit
// testing by page with the image fallback, the two-state buttons, events from input only,
// drawing states and colour blending, sliders and combo boxes.
#include <cmath>

#include "platform/font.h"
#include "widget_test_support.h"
#include "widgets/text_layout.h"

namespace widgets::testing {
namespace {

using platform::MessageType;
namespace key = platform::key;

// The order of creation matters: three images could serve as the fallback. 711 is the first but
// disabled, and of the other two PANEL_BACKGROUND_ID was added before 629, so 629 is not expected
// in any case.
TEST_F(DialogTest, HitTestingFollowsPagesAndFallsBackToTheFirstEnabledImage) {
    CImageControl* label = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddImage(711, 45, 75, 295, 24, &label)));  // a disabled label, created first
    label->SetEnabled(false);
    ASSERT_TRUE(Succeeded(dialog.AddImage(PANEL_BACKGROUND_ID, 0, 0, 384, 256)));
    ASSERT_TRUE(Succeeded(dialog.AddImage(629, 0, 0, 384, 256)));
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(731, L"", 34, 37, 83, 26)));  // page 0: every page
    CTwoStateButton* park = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(771, L"", 31, 69, 105, 23, false, false, 0, false, &park)));
    // The button spans x 31 to 136 and y 69 to 92, so the point 50, 80 finds it on page 1 and
    // falls through to the background on page 2.
    park->m_nPage = 1;
    CTwoStateButton* hidden = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(772, L"", 31, 97, 87, 23, false, false, 0, false, &hidden)));
    // It spans x 31 to 118 and y 97 to 120, so the case at 50, 100 would find 772 if visibility
    // were not looked at.
    hidden->SetVisible(false);

    struct Case {
        int page, x, y, expectedId, expectedType;
    } cases[] = {
        {1, 50, 80, 771, CONTROL_BUTTON},                            // on its page
        {2, 50, 80, PANEL_BACKGROUND_ID, CONTROL_IMAGE},             // another page: the fallback
        {3, 40, 40, 731, CONTROL_BUTTON},                            // page 0 is on every page
        {1, 50, 100, PANEL_BACKGROUND_ID, CONTROL_IMAGE},            // invisible buttons are passed over
        {1, 100, 80, 771, CONTROL_BUTTON},
        {5, 100, 85, PANEL_BACKGROUND_ID, CONTROL_IMAGE},            // on the disabled label
        {1, 5, 250, PANEL_BACKGROUND_ID, CONTROL_IMAGE},             // on nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << " at " << c.x << ", " << c.y);
        CControl* found = dialog.GetControlAtPoint(c.x, c.y, c.page);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetID(), c.expectedId);
        EXPECT_EQ(found->GetType(), c.expectedType);
    }
}

// The press at 200, 200 lies off the button, which spans x 34 to 117 and y 37 to 63, while the
// release at 40, 40 lies on it. The release must go to the control that took the press, so the
// button raises no event.
TEST_F(DialogTest, APressOnNothingDragsThePanelUntilReleasedAnywhere) {
    ASSERT_TRUE(Succeeded(dialog.AddImage(PANEL_BACKGROUND_ID, 0, 0, 384, 256)));
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(731, L"", 34, 37, 83, 26)));
    context.nPanelPage = 2;
    EXPECT_TRUE(Send(Mouse(MessageType::LeftButtonDown, 200, 200)));
    EXPECT_EQ(g_bPanelDrag, 1);
    EXPECT_EQ(dialog.GetImage(PANEL_BACKGROUND_ID)->m_bPressed, 1);
    // Released over a button: the press still belongs to the background.
    EXPECT_TRUE(Send(Mouse(MessageType::LeftButtonUp, 40, 40)));
    EXPECT_EQ(g_bPanelDrag, 0);
    EXPECT_EQ(dialog.GetImage(PANEL_BACKGROUND_ID)->m_bPressed, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(DialogTest, ALostGrabEndsThePressWithoutAClick) {
    ASSERT_TRUE(Succeeded(dialog.AddImage(PANEL_BACKGROUND_ID, 0, 0, 384, 256)));
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(731, L"", 34, 37, 83, 26, false, false, 0, false, &button)));
    CSlider* slider = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddSlider(107, 100, 175, 182, 12, 0, 100, 50, false, &slider)));
    const platform::Message lost = Mouse(MessageType::CaptureLost, 0, 0);
    // One press each on the background, the button and the slider. On the slider, x 191 is its
    // middle, 100 + 182 / 2, where the starting value of 50 lies.
    for (auto [x, y] : {std::pair{200, 100}, std::pair{40, 40}, std::pair{191, 180}}) {
        Send(Mouse(MessageType::LeftButtonDown, x, y));
        EXPECT_TRUE(Send(lost));
        EXPECT_EQ(dialog.GetPressedControl(), nullptr);
    }
    EXPECT_EQ(g_bPanelDrag, 0);
    EXPECT_EQ(g_bSliderDrag, 0);
    EXPECT_FALSE(button->GetChecked());
    EXPECT_EQ(button->m_bPressed, 0);
    EXPECT_FALSE(Send(lost)) << "with nothing pressed it is not the dialog's";
}

// A latched button, such as a tab, takes a click only while it is unchecked. The first click
// checks it with one event and the second does nothing. SetChecked(false) raises no event either,
// so the count of 2 at the end comes from the third click alone.
TEST_F(DialogTest, LatchedButtonChecksOnceAndIgnoresClicksWhileChecked) {
    CTwoStateButton* tab = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(732, L"", 117, 37, 66, 26, false, false, 0, false, &tab)));
    tab->m_bLatch = 1;
    Click(130, 50);
    EXPECT_TRUE(tab->GetChecked());
    EXPECT_EQ(events, (std::vector<Event>{{EVENT_BUTTON_CHECKED, 732}}));
    Click(130, 50);
    EXPECT_TRUE(tab->GetChecked());
    EXPECT_EQ(events.size(), 1u) << "a checked latched button raised an event";
    // The program unchecks it; then a click works again.
    tab->SetChecked(false);
    Click(130, 50);
    EXPECT_EQ(events.size(), 2u);
}

// Unlike a latched button, this one raises an event on unchecking too, so two clicks make two
// events.
TEST_F(DialogTest, PlainButtonTogglesAndAReleaseOutsideDoesNothing) {
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(774, L"", 95, 91, 37, 32, false, false, 0, false, &button)));
    Click(100, 100);
    EXPECT_TRUE(button->GetChecked());
    Click(100, 100);
    EXPECT_FALSE(button->GetChecked());
    EXPECT_EQ(events.size(), 2u);
    // The press lands inside the button, x 95 to 132 and y 91 to 123, and the release outside it.
    // The press must end without a toggle, leaving the count of events at 2.
    Send(Mouse(MessageType::LeftButtonDown, 100, 100));
    Send(Mouse(MessageType::LeftButtonUp, 300, 200));
    EXPECT_FALSE(button->GetChecked());
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(button->m_bPressed, 0);
}

// The first flag, true here, splits the control into a square as wide as the control is high and a
// text part beside it. A height of 21 puts the square at x 300 to 321, and the text ends at the
// control's right edge, 300 + 60 = 360, which is why 359 hits and 361 does not.
TEST_F(DialogTest, SquareBoxButtonHitsOnlyItsSquareAndText) {
    CTwoStateButton* close = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(100, L"", 300, 6, 60, 21, true, false, 0, false, &close)));
    EXPECT_EQ(close->m_rcButton, (Rect{300, 6, 321, 27}));
    EXPECT_EQ(close->m_rcText, (Rect{326, 6, 360, 27}));  // left + 1.25 × 21, truncated
    EXPECT_TRUE(close->ContainsPoint(359, 10));
    EXPECT_FALSE(close->ContainsPoint(361, 10));
}

// The setters raise an event only when their last argument asks for it. Everything up to the first
// check leaves that argument false or out, including a button checked and unchecked again and a
// slider moved from 50 to 80.
TEST_F(DialogTest, ChangesFromCodeRaiseNoEvents) {
    CTwoStateButton* button = nullptr;
    CSlider* slider = nullptr;
    CComboBox* combo = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(770, L"", 241, 67, 24, 25, false, false, 0, false, &button)));
    ASSERT_TRUE(Succeeded(dialog.AddSlider(107, 100, 175, 182, 12, 0, 100, 50, false, &slider)));
    ASSERT_TRUE(Succeeded(dialog.AddComboBox(500, 190, 25, 142, 15, 0, false, &combo)));
    ASSERT_TRUE(Succeeded(combo->AddItem(L"one", nullptr)));
    ASSERT_TRUE(Succeeded(combo->AddItem(L"two", nullptr)));
    button->SetChecked(true);
    button->SetChecked(false, false);
    slider->SetValue(80);
    combo->SetSelectedByIndex(1);
    EXPECT_TRUE(events.empty());
    // The button was left unchecked and the slider at 80, so both calls are real changes, and
    // their events must arrive in the order of the calls.
    button->SetChecked(true, true);
    slider->SetValue(20, true);
    EXPECT_EQ(events, (std::vector<Event>{{EVENT_BUTTON_CHECKED, 770}, {EVENT_SLIDER_VALUE_CHANGED, 107}}));
}

// The third argument of Key is false for a key going up. The key going down is not handled, so the
// toggle happens once for each stroke, on the release.
TEST_F(DialogTest, HotkeysToggleButtonsOnKeyUpUnlessAnEditBoxHasTheFocus) {
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(5, L"", 0, 0, 20, 20, false, false, 'M', false, &button)));
    CEditBox* edit = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddEditBox(6, L"", 0, 40, 100, 19, false, &edit)));
    EXPECT_FALSE(Send(Key('M')));
    EXPECT_TRUE(Send(Key('M', 0, false)));
    EXPECT_TRUE(button->GetChecked());
    dialog.RequestFocus(edit);
    // The button is checked by now, so a hotkey that got past the edit box would show as an
    // unchecked button.
    Send(Key('M', 0, false));
    EXPECT_TRUE(button->GetChecked());
}

// The colours that elements 0 and 1 of a two-state button show once their blending has settled.
struct ButtonLook {
    uint32_t unchecked, lit;
};

TEST_F(DialogTest, ButtonDrawingStatesAndBlending) {
    platform::DrawList list;
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(764, L"", 249, 227, 22, 22, false, false, 0, false, &button)));
    CElement unchecked = *button->GetElement(0), lit = *button->GetElement(1);
    // Each state gets a colour of its own, so a result tells which state was drawn. The second
    // digit from the end is 1 for element 0 and 2 for element 1, and the last digit is the index
    // in States: 0xFF000014 is element 0 in state 4.
    unchecked.TextureColor.States = {0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014, 0xFF000015};
    lit.TextureColor.States = {0xFF000020, 0xFF000021, 0xFF000022, 0xFF000023, 0xFF000024, 0xFF000025};
    button->SetElement(0, unchecked);
    button->SetElement(1, lit);
    auto settle = [&] {
        // 200 frames of 0.05 s make ten seconds of blending. Each case starts from the colours the
        // one before it left, so the blend needs time to arrive before the colours are compared
        // exactly.
        for (int i = 0; i < 200; ++i) dialog.Record(list, 0.05f, context);
        return ButtonLook{button->GetElement(0)->TextureColor.Shown(), button->GetElement(1)->TextureColor.Shown()};
    };
    // The lit element rests in state 2, its hidden look, unless the button is checked, or is
    // latched and under the mouse or pressed. Disabling the checked button puts both elements in
    // state 1, and hiding it puts both in state 2.
    struct Case {
        const char* what;
        bool latch, checked, pressed, over, focus, enabled, visible;
        uint32_t unchecked, lit;
    } cases[] = {
        {"normal", false, false, false, false, false, true, true, 0xFF000010, 0xFF000022},
        {"latched under the mouse lights up", true, false, false, true, false, true, true, 0xFF000014, 0xFF000024},
        {"unlatched under the mouse stays normal", false, false, false, true, false, true, true, 0xFF000010, 0xFF000022},
        {"latched pressed", true, false, true, false, false, true, true, 0xFF000015, 0xFF000025},
        {"focus", false, false, false, false, true, true, true, 0xFF000013, 0xFF000022},
        {"checked shows its lit picture", false, true, false, false, false, true, true, 0xFF000010, 0xFF000020},
        {"disabled", false, true, false, false, false, false, true, 0xFF000011, 0xFF000021},
        {"hidden", false, true, false, false, false, true, false, 0xFF000012, 0xFF000022},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are written straight into the control instead of being reached by mouse
        // messages, and each case sets all seven, so nothing carries over from the case before.
        button->m_bLatch = c.latch;
        button->m_bChecked = c.checked;
        button->m_bPressed = c.pressed;
        button->m_bMouseOver = c.over;
        button->m_bHasFocus = c.focus;
        button->SetEnabled(c.enabled);
        button->SetVisible(c.visible);
        const ButtonLook look = settle();
        EXPECT_EQ(look.unchecked, c.unchecked);
        EXPECT_EQ(look.lit, c.lit);
    }
}

// A step covers the share 1 - rate^(30 × elapsed) of the distance left. At 1/60 s the exponent is
// 0.5 and 0.88^0.5 is about 0.938, so each step covers about 6.2 per cent: red goes from 0 to
// about 0.049 and then to about 0.094, on its way to 200/255, about 0.784. Blend returns true
// while the colour is still moving.
TEST(ColourBlending, MovesByOneMinusRateToThirtyTimesElapsed) {
    BlendColor color;
    color.Init(0xFF000000);
    color.States[STATE_NORMAL] = 0xFFC80000;  // red 200
    color.Current = ToFloatColor(0xFF000000);
    const float elapsed = 1.0f / 60.0f;
    EXPECT_TRUE(color.Blend(STATE_NORMAL, elapsed, 0.88f));
    const float expected = (200.0f / 255.0f) * (1.0f - std::pow(0.88f, 30.0f * elapsed));
    EXPECT_NEAR(color.Current.r, expected, 1e-5);
    EXPECT_TRUE(color.Blend(STATE_NORMAL, elapsed, 0.88f));
    EXPECT_NEAR(color.Current.r, expected + (200.0f / 255.0f - expected) * (1 - std::pow(0.88f, 0.5f)), 1e-5);
    // Rate 0 jumps, and a colour that shows as its target has arrived.
    EXPECT_FALSE(color.Blend(STATE_NORMAL, elapsed, 0.0f));
    EXPECT_EQ(color.Shown(), 0xFFC80000);
}

// A single frame of one millisecond tells a jump from a blend: at a rate of 0.88 a blend would
// cover only about 0.4 per cent of the way, so a colour that already equals its target did not
// blend.
TEST_F(DialogTest, ImagesShowTheirPictureAtOnceAndInstantColourButtonsToo) {
    platform::DrawList list;
    CImageControl* image = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddImage(743, 64, 169, 21, 21, &image)));
    CTwoStateButton* instant = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(774, L"", 95, 91, 37, 32, false, false, 0, false, &instant)));
    instant->GetElement(0)->m_bInstantColor = 1;
    dialog.Record(list, 0.001f, context);
    EXPECT_EQ(image->GetElement(0)->TextureColor.Shown(), image->GetElement(0)->TextureColor.States[STATE_NORMAL]);
    EXPECT_EQ(instant->GetElement(0)->TextureColor.Shown(), instant->GetElement(0)->TextureColor.States[STATE_NORMAL]);
}

TEST_F(DialogTest, SliderClampsFollowsTheDragAndFineAdjustsByOne) {
    CSlider* slider = nullptr;
    // 200 pixels carry the range 0 to 100, two pixels to a unit, starting at x 100: x 150 is 25
    // and x 250 is 75.
    ASSERT_TRUE(Succeeded(dialog.AddSlider(107, 100, 175, 200, 12, 0, 100, 50, false, &slider)));
    slider->SetValue(150);
    EXPECT_EQ(slider->GetValue(), 100);
    slider->SetValue(-3);
    EXPECT_EQ(slider->GetValue(), 0);

    // A press beside the thumb brings it there and starts a drag.
    Send(Mouse(MessageType::LeftButtonDown, 150, 180));
    EXPECT_EQ(slider->GetValue(), 25);
    EXPECT_EQ(g_bSliderDrag, 1);
    Send(Mouse(MessageType::MouseMove, 250, 180));
    EXPECT_EQ(slider->GetValue(), 75);
    Send(Mouse(MessageType::MouseMove, 400, 300));  // far outside: clamped
    EXPECT_EQ(slider->GetValue(), 100);

    // From here on only the direction of the horizontal movement since the previous message
    // counts: 400 to 380 takes one off, 380 to 300 takes one more, 300 to 301 adds one, and the
    // purely vertical move at the end changes nothing.
    context.bFineAdjust = true;
    Send(Mouse(MessageType::MouseMove, 380, 300));
    EXPECT_EQ(slider->GetValue(), 99);
    Send(Mouse(MessageType::MouseMove, 300, 300));
    EXPECT_EQ(slider->GetValue(), 98) << "fine adjust moves by one whatever the distance";
    Send(Mouse(MessageType::MouseMove, 301, 300));
    EXPECT_EQ(slider->GetValue(), 99);
    Send(Mouse(MessageType::MouseMove, 301, 250));
    EXPECT_EQ(slider->GetValue(), 99);

    // Whatever the drag raised is dropped first, so the single event expected below comes from the
    // release, which arrives at an unchanged position.
    events.clear();
    Send(Mouse(MessageType::LeftButtonUp, 301, 250));
    EXPECT_EQ(g_bSliderDrag, 0);
    EXPECT_EQ(events, (std::vector<Event>{{EVENT_SLIDER_VALUE_CHANGED, 107}})) << "the release always raises";
}

// The first press goes straight to the slider's HandleMouse, so the refusal on page 4 is the
// slider's own and not the dialog's hit testing. On its own page the press travels through the
// dialog, and 100 pixels for 100 units turn x 10 into the value 10.
TEST_F(DialogTest, SharedStripSliderListensOnlyOnItsPage) {
    CSlider* slider = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddSlider(9, 0, 0, 100, 10, 0, 100, 50, false, &slider)));
    slider->m_nPage = PAGE_SHARED_STRIPS;
    dialog.RequestFocus(slider);
    context.nPanelPage = 4;
    EXPECT_FALSE(slider->HandleMouse(Mouse(MessageType::LeftButtonDown, 10, 5), 10, 5));
    context.nPanelPage = PAGE_SHARED_STRIPS;
    Send(Mouse(MessageType::LeftButtonDown, 10, 5));
    EXPECT_EQ(slider->GetValue(), 10);
}

// Gives each test an empty combo box at x 66 to 208 and y 25 to 40, so a click at 100, 30 lands on
// the box itself. Its drop-down is 60 high, too short for the eight items some tests add.
class ComboTest : public DialogTest {
protected:
    void SetUp() override {
        // Has to come first: the combo box is added to the dialog the base fixture prepares.
        DialogTest::SetUp();
        ASSERT_TRUE(Succeeded(dialog.AddComboBox(520, 66, 25, 142, 15, 0, false, &combo)));
        combo->SetDropHeight(60);
    }
    CComboBox* combo = nullptr;
    // Only the addresses matter, as distinct values to attach to the items; the numbers are not
    // read.
    int data[8] = {};
};

TEST_F(ComboTest, AddRemoveAndSelectByIndexAndData) {
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(combo->GetSelectedData(), nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Succeeded(combo->AddItem(L"item " + std::to_wstring(i), &data[i])));
    EXPECT_EQ(combo->GetSelectedIndex(), 0) << "the first item is selected";
    EXPECT_TRUE(combo->SetSelectedByData(&data[3]));
    EXPECT_EQ(combo->GetSelectedItem()->strText, L"item 3");
    // A failed selection, by unknown data here or by an index past the end below, must leave item
    // 3 selected.
    EXPECT_FALSE(combo->SetSelectedByData(&data[7]));
    EXPECT_FALSE(combo->SetSelectedByIndex(5));
    EXPECT_EQ(combo->GetSelectedIndex(), 3);
    // With item 3 selected, the removals run as follows. Taking out index 1 leaves items 0, 2, 3,
    // 4 and moves the selection to index 2, still item 3. Taking out index 2 leaves 0, 2, 4 with
    // item 4 selected. Taking out index 2 again leaves 0, 2, and the selection falls back to index
    // 1, item 2.
    combo->RemoveItem(1);  // before the selection: it keeps its item
    EXPECT_EQ(combo->GetSelectedData(), &data[3]);
    combo->RemoveItem(2);  // the selected one: the next takes its place
    EXPECT_EQ(combo->GetSelectedData(), &data[4]);
    combo->RemoveItem(2);  // the last: the selection moves up
    EXPECT_EQ(combo->GetSelectedData(), &data[2]);
    EXPECT_EQ(combo->FindItem(L"item 2"), 1);
    combo->RemoveAllItems();
    EXPECT_EQ(combo->GetNumItems(), 0);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboTest, ClickOpensTheListAndAnItemClickSelectsIt) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Succeeded(combo->AddItem(L"pose " + std::to_wstring(i), &data[i])));
    Click(100, 30);
    ASSERT_TRUE(combo->IsOpen());
    // The click point is taken from the row's own rectangle, which is filled in once the list is
    // open, so the test needs no row height of its own.
    const ComboBoxItem* third = combo->GetItem(2);
    ASSERT_TRUE(third->bVisible);
    Click(third->rcActive.left + 5, third->rcActive.top + 2);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(events, (std::vector<Event>{{EVENT_COMBOBOX_SELECTION_CHANGED, 520}}));
    // A click on the box closes an open list without a change.
    Click(100, 30);
    Click(100, 30);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(events.size(), 1u);
}

// The box is 15 high and the dialog ends at y 256. At y 25 the list runs from 40 to 240 and fits
// below. At y 188 it would end at 383, but 188 - 180 = 8 fits above. At y 120 there are 121 pixels
// below and 120 above, so it goes down and is cut at 256. At y 20 the 221 pixels below win over
// the 20 above.
TEST_F(DialogTest, ADropDownStaysInsideTheDialog) {
    const struct {
        int y, drop, top, bottom;
    } cases[] = {
        {25, 200, 40, 240},    // room below: it opens down
        {188, 180, 8, 188},    // room above only: it opens up
        {120, 200, 135, 256},  // room on neither side: the larger one, cut to the dialog
        {20, 240, 35, 256},
    };
    for (const auto& c : cases) {
        CComboBox* list = nullptr;
        ASSERT_TRUE(Succeeded(dialog.AddComboBox(540, 55, c.y, 142, 15, 0, false, &list)));
        list->SetDropHeight(c.drop);
        EXPECT_EQ(list->DropdownRect().top, c.top) << c.y;
        EXPECT_EQ(list->DropdownRect().bottom, c.bottom) << c.y;
        // The scroll bar must follow the height the list really got, not the one asked for: 121
        // instead of 200 in the third case.
        EXPECT_EQ(list->ScrollBar().m_height, c.bottom - c.top) << c.y;
    }
}

TEST_F(DialogTest, ATooltipShowsAfterTheDelayAndGoesOnPressOrLeave) {
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(523, L"", 2, 2, 20, 20, true, false, 0, false, &button)));
    button->SetTooltip(L"Add the fields as a new animation");
    platform::DrawList list;
    // Moves the pointer at a chosen moment. The time is set first because the dialog takes it from
    // the context while it handles the message.
    auto at = [&](double time, int x, int y) {
        context.fTime = time;
        Send(Mouse(MessageType::MouseMove, x, y));
    };
    // Starting off the button makes the next move an entry, from which the delay counts: nothing
    // shows after 0.5 s, and the tooltip is there after 0.61 s.
    at(10.0, 100, 100);
    at(10.0, 10, 10);
    EXPECT_EQ(dialog.TooltipControl(10.5), nullptr);
    EXPECT_TRUE(dialog.ChangesWithTime()) << "the frame loop must come back when the delay is over";
    EXPECT_EQ(dialog.TooltipControl(10.61), button);
    context.fTime = 10.7;
    // Draws until the dialog comes to rest. The limit of 1000 frames turns a picture that keeps
    // changing into a failed check below instead of an endless loop.
    for (int i = 0; i < 1000 && dialog.NeedsRender(context); ++i) dialog.Record(list, 0.016f, context);
    EXPECT_FALSE(dialog.NeedsRender(context)) << "a tooltip shown rests";
    at(11.0, 12, 12);  // moving on the same control keeps it
    EXPECT_EQ(dialog.TooltipControl(11.0), button);
    Send(Mouse(MessageType::LeftButtonDown, 12, 12));
    EXPECT_EQ(dialog.TooltipControl(12.0), nullptr) << "a press hides it";
    Send(Mouse(MessageType::LeftButtonUp, 12, 12));
    EXPECT_EQ(dialog.TooltipControl(20.0), nullptr) << "until the pointer comes back";
    // The last frame recorded had the tooltip in it, so taking it away calls for a new one.
    EXPECT_TRUE(dialog.NeedsRender(context));
    at(21.0, 100, 100);
    // The pointer left at 21.0 and enters anew, so the delay counts from 22.0 and is over at 22.7.
    at(22.0, 10, 10);
    EXPECT_EQ(dialog.TooltipControl(22.7), button);
    at(23.0, 100, 100);
    EXPECT_EQ(dialog.TooltipControl(30.0), nullptr) << "leaving the control hides it";
    button->SetVisible(false);
    at(31.0, 10, 10);
    EXPECT_EQ(dialog.TooltipControl(40.0), nullptr) << "a hidden control shows no tooltip";
}

TEST_F(ComboTest, TheDropDownScrollsWithItsBarAndTheWheel) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Succeeded(combo->AddItem(L"pose " + std::to_wstring(i), &data[i])));
    Click(100, 30);
    ASSERT_TRUE(combo->IsOpen());
    CScrollBar& bar = combo->ScrollBar();
    // The number of rows that fit the drop-down depends on the font, so the positions below are
    // worked out from it. With a page of 4, for example, the arrow leads to 1, the wheel to 4,
    // where the list ends, and one notch back to 1.
    const int page = bar.GetPageSize();
    ASSERT_LT(page, 8) << "the list must be longer than its drop-down";
    EXPECT_FALSE(combo->GetItem(7)->bVisible);
    // The bar's down arrow at its bottom.
    const Rect box = bar.m_rcBoundingBox;
    Click(box.left + 2, box.bottom - 2);
    EXPECT_EQ(bar.GetTrackPos(), 1);
    EXPECT_TRUE(combo->GetItem(page)->bVisible);
    EXPECT_FALSE(combo->GetItem(0)->bVisible);
    platform::Message wheel = Mouse(MessageType::MouseWheel, 100, 60);
    wheel.wheel = -1;
    Send(wheel);
    EXPECT_EQ(bar.GetTrackPos(), std::min(1 + 3, 8 - page)) << "three lines a notch";
    Send(wheel);
    EXPECT_EQ(bar.GetTrackPos(), 8 - page) << "capped at the end";
    EXPECT_TRUE(combo->GetItem(7)->bVisible);
    wheel.wheel = 1;
    Send(wheel);
    EXPECT_EQ(bar.GetTrackPos(), std::max(0, 8 - page - 3));
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_TRUE(events.empty());
    // An item added to a scrolled list takes the row after the last, below the drop-down.
    Send(wheel);
    // The second notch up may have reached the top or not, depending on the page, so the position
    // is read here instead of assumed. Adding an item must not move it.
    const int first = bar.GetTrackPos();
    ASSERT_TRUE(Succeeded(combo->AddItem(L"added", nullptr)));
    EXPECT_EQ(bar.GetTrackPos(), first);
    const Rect last = combo->GetItem(7)->rcActive, added = combo->GetItem(8)->rcActive;
    EXPECT_EQ(added.top, last.bottom);
    // Rows first to first + page - 1 are on show, so the new item at index 8 is visible only when
    // 8 - first is less than the page.
    EXPECT_EQ(combo->GetItem(8)->bVisible, 8 - first < page);
    EXPECT_TRUE(combo->GetItem(first)->bVisible);
}

// The second Up finds the first item already selected and raises nothing, so three keys make two
// events. In the open list two Downs move the highlight from 0 to 2, and Return turns that into
// the selection and the third event.
TEST_F(ComboTest, ArrowKeysSelectWhenClosedAndMoveTheHighlightWhenOpen) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Succeeded(combo->AddItem(L"anim " + std::to_wstring(i), &data[i])));
    dialog.RequestFocus(combo);
    Send(Key(key::Down));
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    Send(Key(key::Up));
    Send(Key(key::Up));
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(events.size(), 2u);
    Click(100, 30);
    Send(Key(key::Down));
    Send(Key(key::Down));
    EXPECT_EQ(combo->GetSelectedIndex(), 0) << "open: only the highlight moves";
    Send(Key(key::Return));
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_FALSE(Send(Key(key::Escape))) << "Esc on a closed list goes on to the window";
}

// NeedsRender compares what would be drawn now with what Record last drew, so the fade-in has to
// run out before a single change can be tested on its own.
TEST_F(DialogTest, ChangeCountTellsWhetherThePictureCanDiffer) {
    platform::DrawList list;
    CTwoStateButton* button = nullptr;
    ASSERT_TRUE(Succeeded(dialog.AddTwoStateButton(771, L"", 31, 69, 105, 23, false, false, 0, false, &button)));
    for (int i = 0; i < 1000 && dialog.NeedsRender(context); ++i) dialog.Record(list, 0.016f, context);
    EXPECT_FALSE(dialog.NeedsRender(context)) << "the controls' fade-in never ends";
    button->SetChecked(true);
    EXPECT_TRUE(dialog.NeedsRender(context));
    // The lit picture fades in over several frames, then the picture rests.
    int frames = 0;
    // Each frame covers a part of the way, so more than 5 are expected; an end before 1000 shows
    // that the blend does arrive.
    do {
        dialog.Record(list, 0.016f, context);
        ++frames;
    } while (dialog.NeedsRender(context) && frames < 1000);
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 1000);
    // Asked of copies that are not recorded, so both questions are measured against the same last
    // frame: another page can change the picture, ten seconds more cannot.
    DialogContext other = context;
    other.nPanelPage = 2;
    EXPECT_TRUE(dialog.NeedsRender(other));
    other = context;
    other.fTime += 10;  // time alone changes nothing without a caret
    EXPECT_FALSE(dialog.NeedsRender(other));
}

// The gauge callback is a plain function, so the test passes the reading through this global. Both
// gauges get the same one, as the callback ignores its arguments.
GaugeReading g_shownReading;
GaugeReading ShownReading(int, void*) { return g_shownReading; }

TEST_F(DialogTest, GaugesAskForAPictureOnlyWhenWhatTheyShowMoves) {
    platform::DrawList list;
    context.nPanelPage = PAGE_DASHBOARD;
    dialog.SetGaugeCallback(ShownReading);
    // The compass needle: 72 pixels long, turning about its middle, so its ends reach 36
    // pixels out and a quarter of a pixel there is about a thousandth of a turn.
    ASSERT_TRUE(Succeeded(dialog.AddGauge(745, 0, 0, 7, 100, 317, 177, 0.5f, 0.72f)));
    ASSERT_TRUE(Succeeded(dialog.AddGauge(747, 0, 0, 0, 0, 0, 0, 0, 1)));
    g_shownReading = {GaugeFigure::Needle, 0.25f};
    for (int i = 0; i < 1000 && dialog.NeedsRender(context); ++i) dialog.Record(list, 0.016f, context);
    // With the ends 36 pixels out, a whole turn moves them about 226 pixels. From 0.25 to 0.2505
    // is about 0.11 of a pixel and needs no frame; to 0.2515 is about 0.34 and does. Whole turns
    // drop out: 1.2502 differs by 0.0002 and -0.747 by 0.003, about 0.7 of a pixel.
    struct Case {
        GaugeReading reading;
        bool needsPicture;
        const char* what;
    } cases[] = {
        {{GaugeFigure::Needle, 0.25f}, false, "the same turn"},
        {{GaugeFigure::Needle, 0.2505f}, false, "the ends move a tenth of a pixel"},
        {{GaugeFigure::Needle, 0.2495f}, false, "the same, turned back"},
        {{GaugeFigure::Needle, 1.2502f}, false, "a whole turn on"},
        {{GaugeFigure::Needle, 0.2515f}, true, "the ends move a third of a pixel"},
        {{GaugeFigure::Needle, -0.75f + 0.003f}, true, "a whole turn back and a bit"},
        {{GaugeFigure::Counter3, 0.25f, 12}, true, "another figure"},
    };
    // Nothing is recorded inside this loop, so each reading is compared with the 0.25 drawn before
    // it and not with the case above.
    for (const Case& c : cases) {
        g_shownReading = c.reading;
        EXPECT_EQ(dialog.NeedsRender(context), c.needsPicture) << c.what;
    }
    // What changed is the needle's own rectangle about its pivot, not the whole dialog.
    g_shownReading = {GaugeFigure::Needle, 0.26f};
    const std::optional<Rect> moved = dialog.ChangedArea(context);
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->Contains(317, 177));
    // The needle is 72 pixels long, so a square of 80 holds it at any angle with a little margin.
    EXPECT_LE(moved->Width(), 80);
    EXPECT_LE(moved->Height(), 80);
    // Recording just the changed area must be enough to bring the dialog to rest.
    dialog.Record(list, 0.016f, context, &*moved);
    EXPECT_FALSE(dialog.NeedsRender(context));
    // Small steps add up: the needle is drawn again once it has moved far enough from
    // where it was last drawn.
    g_shownReading = {GaugeFigure::Needle, 0.25f};
    int drawn = 0;
    // The first step draws at once, since 0.2501 is far from the 0.26 drawn last. After that about
    // 0.0011 of a turn has to gather, some 12 steps of 0.0001, so 100 steps make roughly nine
    // drawings. Comparing with the previous reading instead of the last drawn one would draw
    // almost none.
    for (int i = 1; i <= 100; ++i) {
        g_shownReading.turns = 0.25f + 0.0001f * float(i);
        if (dialog.NeedsRender(context)) {
            dialog.Record(list, 0.016f, context);
            ++drawn;
        }
    }
    EXPECT_GE(drawn, 5);
    EXPECT_LE(drawn, 12);
}

}  // namespace
}  // namespace widgets::testing

namespace widgets::testing {
namespace {

// The box is 100 wide, so centred text starts at 10 plus half of what its width leaves over,
// within a pixel for rounding. A baseline further down has the larger value, which is how vertical
// centring shows against text set at the top.
TEST_F(DialogTest, TextFormatsPlaceAndWrapText) {
    platform::Font* font = resources.GetFont(0);
    ASSERT_NE(font, nullptr) << "no font matched the skin's face";
    const Rect box{10, 20, 110, 60};
    const float width = TextWidth(*font, L"HELLO");
    const auto left = LayoutText(*font, L"HELLO", box, TEXT_LEFT | TEXT_TOP);
    const auto centred = LayoutText(*font, L"HELLO", box, TEXT_CENTER | TEXT_VCENTER);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(left[0].x, 10);
    EXPECT_NEAR(centred[0].x, 10 + (100 - width) / 2, 1);
    EXPECT_GT(centred[0].baseline, left[0].baseline);
    // Word-wrapped: whole words on lines that fit, one line below the other.
    const auto lines = WrapLines(*font, L"DATA GOES HERE", 60);
    ASSERT_GE(lines.size(), 2u);
    for (std::wstring_view line : lines) EXPECT_LE(TextWidth(*font, line), 60) << std::wstring(line).c_str();
    EXPECT_EQ(lines.front(), L"DATA");
    const auto wrapped = LayoutText(*font, L"DATA GOES HERE", {0, 0, 60, 100}, TEXT_WORDBREAK);
    // The first and last glyphs stand on the first and last lines, so their baselines differ by
    // one line height fewer than there are lines: three lines give two line heights.
    EXPECT_EQ(wrapped.back().baseline - wrapped.front().baseline, float(font->LineHeight() * (lines.size() - 1)));
    // A word longer than the line is cut rather than lost.
    const auto cut = WrapLines(*font, L"WWWWWWWWWWWW", 30);
    // Joining the pieces must give back the whole word, so a cut neither drops nor doubles a
    // letter.
    std::wstring joined;
    for (std::wstring_view line : cut) joined += line;
    EXPECT_EQ(joined, L"WWWWWWWWWWWW");
}

}  // namespace
}  // namespace widgets::testing
