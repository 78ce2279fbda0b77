/*
 * Clicks a tab button, records the panel twenty more times and prints the flags and two shown
 * colours of button 731; it asserts nothing.
 */
#include "panel_fixture.h"
TEST_F(PanelTest, Dbg) {
    platform::DrawList list;
    Panel().Record(list, 0.1f, PanelContext(0));
    ClickButton(ID_TAB_KEYS);
    for (int i = 0; i < 20; ++i) Panel().Record(list, 0.1f, PanelContext(0));
    auto* b = PanelButton(731);
    printf("checked %d mouse %d focus %d pressed %d el1 %08x el0 %08x\n", b->m_bChecked, b->m_bMouseOver, b->m_bHasFocus, b->m_bPressed, b->GetElement(1)->TextureColor.Shown(), b->GetElement(0)->TextureColor.Shown());
}
