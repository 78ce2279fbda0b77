// The edit box as a text field: typing (UTF-8 in, wide text kept), the caret, selection
// by keys and mouse, deletion and the clipboard of the test display.
#include "platform/x11/sdl_video.h"
#include "platform/text_input.h"
#include "widget_test_support.h"

namespace widgets::testing {
namespace {

using platform::MessageType;
namespace key = platform::key;
constexpr unsigned SHIFT = platform::MOD_SHIFT, CTRL = platform::MOD_CONTROL;

// Each test starts with an empty, focused box whose left edge is x 45 and whose right edge is 45 +
// 141 = 186. It spans y 105 to 124, so the mouse tests' y of 110 falls inside it.
class EditBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The assertion is fatal because the tests dereference edit; when it fails in SetUp, the
        // test body does not run.
        ASSERT_TRUE(Succeeded(dialog.AddEditBox(751, L"", 45, 105, 141, 19, false, &edit)));
        dialog.RequestFocus(edit);
    }
    void Type(const std::string& utf8) { EXPECT_TRUE(Send(Typed(utf8))); }
    CEditBox* edit = nullptr;
};

TEST_F(EditBoxTest, TypedTextIsKeptWideAndTheCaretFollowsIt) {
    Type("Gr\xC3\xBC\xC3\x9F");  // "Grüß"
    // The literal is split before the 5 because a hex escape takes every hex digit that follows,
    // so "\xAC5" would be read as one escape.
    Type(" \xE2\x82\xAC" "5");     // " €5"
    EXPECT_EQ(edit->GetText(), L"Grüß €5");
    // The caret counts characters, not bytes: 4 + 3 = 7, although 6 + 5 = 11 bytes were typed.
    EXPECT_EQ(edit->GetCaret(), 7);
    Type("\x01\x7F");  // control characters are not text
    Type("\xFF");      // nor is a broken sequence kept as bytes
    EXPECT_EQ(edit->GetText(), L"Grüß €5\uFFFD");
}

TEST_F(EditBoxTest, KeysMoveTheCaretSelectAndDelete) {
    Type("hello world");
    Send(Key(key::Home));
    EXPECT_EQ(edit->GetCaret(), 0);
    Send(Key(key::Right, SHIFT));
    Send(Key(key::Right, SHIFT));
    EXPECT_EQ(edit->GetSelectedText(), L"he");
    Send(Key(key::Delete));
    EXPECT_EQ(edit->GetText(), L"llo world");
    Send(Key(key::End));
    Send(Key(key::Back));
    // Back has left "llo worl" with the caret at 8; the word jump stops after the space, at 4.
    Send(Key(key::Left, CTRL));  // to the start of "worl"
    EXPECT_EQ(edit->GetCaret(), 4);
    Send(Key(key::End, SHIFT));
    Type("there");  // typing replaces the selection
    EXPECT_EQ(edit->GetText(), L"llo there");
    Send(Key(key::Left));
    Send(Key(key::Left));
    // The caret is at 7 of "llo there", so Back removes the e at index 6.
    Send(Key(key::Back));
    EXPECT_EQ(edit->GetText(), L"llo thre");
    Send(Key('A', CTRL));
    EXPECT_EQ(edit->GetSelectedText(), L"llo thre");
    Send(Key(key::Back));
    EXPECT_EQ(edit->GetText(), L"");
    Send(Key(key::Back));  // nothing to delete
    Send(Key(key::Delete));
    EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditBoxTest, KeysStayInTheBoxButTabGoesOnAndEscapeLeavesTheBox) {
    EXPECT_TRUE(Send(Key(key::Up)));
    EXPECT_TRUE(Send(Key(key::Space)));
    EXPECT_TRUE(Send(Key(key::F11)));
    EXPECT_FALSE(Send(Key(key::Tab)));
    // Escape comes after the other keys because it clears the focus, and without focus the dialog
    // no longer takes the keys.
    EXPECT_TRUE(Send(Key(key::Escape))) << "the first Esc only leaves the field";
    EXPECT_EQ(dialog.GetFocus(), nullptr);
    EXPECT_FALSE(Send(Key(key::Escape))) << "the next Esc reaches the window's key table";
    EXPECT_FALSE(Send(Key(key::Up, 0, false))) << "key releases reach the window's key table";
}

TEST_F(EditBoxTest, ClicksPlaceTheCaretAndDragsAndShiftClicksSelect) {
    edit->SetText(L"abcdefgh");
    const int left = edit->m_rcBoundingBox.left + 3;  // the text starts after the border and spacing
    Send(Mouse(MessageType::LeftButtonDown, left, 110));
    EXPECT_EQ(edit->GetCaret(), 0);
    // The move goes 50 pixels beyond the box, so the drag must keep selecting outside it and stop
    // at the last letter.
    Send(Mouse(MessageType::MouseMove, edit->m_rcBoundingBox.right + 50, 110));
    Send(Mouse(MessageType::LeftButtonUp, edit->m_rcBoundingBox.right + 50, 110));
    EXPECT_EQ(edit->GetSelectedText(), L"abcdefgh");
    // The plain click drops the selection and leaves the caret at 0, which is the fixed end for
    // the Shift press that follows.
    Click(left, 110);
    EXPECT_EQ(edit->GetSelectedText(), L"");
    Send(Mouse(MessageType::LeftButtonDown, edit->m_rcBoundingBox.right - 3, 110, SHIFT));
    Send(Mouse(MessageType::LeftButtonUp, edit->m_rcBoundingBox.right - 3, 110, SHIFT));
    EXPECT_EQ(edit->GetSelectedText(), L"abcdefgh");
    // A press elsewhere takes the focus away.
    Click(300, 10);
    EXPECT_EQ(dialog.GetFocus(), nullptr);
    EXPECT_FALSE(edit->CaretShownAt(0));
}

TEST_F(EditBoxTest, AnUnfocusedBoxShowsItsTextFromTheStartAndItsHintOnlyWhenEmpty) {
    const std::wstring longText = L"a text far too long to be seen whole in the box";
    Type("a text far too long to be seen whole in the box");
    EXPECT_GT(edit->FirstShown(), 0) << "typing scrolls to the caret at the end";
    // Losing the focus resets the scroll that typing caused.
    dialog.ClearFocus();
    EXPECT_EQ(edit->FirstShown(), 0);
    edit->SetText(longText);  // as a program sets a field
    EXPECT_EQ(edit->FirstShown(), 0);
    // A click on the shown start puts the caret there, not into the text scrolled away.
    Click(45 + 4, 110);
    EXPECT_EQ(edit->GetCaret(), 0);

    edit->SetPlaceholder(L"POSE NAME");
    edit->ClearText();
    Type("HALF_DOOR");
    EXPECT_EQ(edit->GetText(), L"HALF_DOOR") << "the hint is never part of the text";
}

TEST_F(EditBoxTest, SetTextSelectsAllWhenAsked) {
    edit->SetText(L"POSE NAME", true);
    EXPECT_EQ(edit->GetSelectedText(), L"POSE NAME");
    Type("x");
    EXPECT_EQ(edit->GetText(), L"x");
}

TEST_F(EditBoxTest, TheCaretBlinksFromItsLastMove) {
    Type("a");
    // The three samples lie half a second apart and inside the blink phases, so they alternate
    // between shown and hidden.
    EXPECT_TRUE(edit->CaretShownAt(0.1));
    EXPECT_FALSE(edit->CaretShownAt(0.6));
    EXPECT_TRUE(edit->CaretShownAt(1.1));
}

class ClipboardTest : public EditBoxTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the box is made, so edit stays null, and the test
        // body does not run.
        if (!platform::StartVideo()) GTEST_SKIP() << "no display for the clipboard";
        EditBoxTest::SetUp();
    }
};

TEST_F(ClipboardTest, CopyCutAndPasteGoThroughTheClipboard) {
    Type("fly me");
    Send(Key(key::Left, SHIFT));
    Send(Key(key::Left, SHIFT));
    Send(Key('C', CTRL));
    EXPECT_EQ(platform::GetClipboardText(), "me");
    // Home also drops the selection, so the paste inserts "me" at 0 instead of replacing the "me"
    // at the end.
    Send(Key(key::Home));
    Send(Key('V', CTRL));
    EXPECT_EQ(edit->GetText(), L"mefly me");
    Send(Key('A', CTRL));
    Send(Key('X', CTRL));
    EXPECT_EQ(edit->GetText(), L"");
    EXPECT_EQ(platform::GetClipboardText(), "mefly me");
    // The cut has emptied the box, so the paste alone makes up the text: 8 characters go in and 7
    // remain.
    platform::SetClipboardText("Zoë\nline");
    Send(Key('V', CTRL));
    EXPECT_EQ(edit->GetText(), L"Zoëline") << "a one-line field drops the line break";
}

}  // namespace
}  // namespace widgets::testing
